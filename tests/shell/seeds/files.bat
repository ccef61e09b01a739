@echo off
echo one> a.txt
copy a.txt+a.txt b.txt /y
ren b.txt *.old
for %%f in (*.txt x) do type %%f
dir /b /o-s | sort /r | find /c "A"
del *.old
truename ..\sub
