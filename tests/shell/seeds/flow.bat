@echo off
:TOP
if %1==x goto END
set A=%1>OUT.TXT
type OUT.TXT
call %0 x
shift
if not exist OUT.TXT echo none
DIR *.* /W >> LOG
goto TOP
:END
CD\SUB
CD..
ECHO.
EXIT
