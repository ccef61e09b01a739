#!/usr/bin/env bash
# Installing as a user would: `cmake --install` into a temporary prefix, then
# the installed qorm started in tmux in an empty directory reaches the main
# screen with the installed screen images (the About box shows QORM4.DAT) and
# opens the installed DOS prompt; the installed dosshell alone starts the
# installed program for QORM.EXE.
#
#   install_test.sh <build dir>
#
# Exit 0 on success, 77 (skipped) without tmux, 1 with a reason on failure.
set -uo pipefail
build=$1
source "$(dirname "$0")/../support/poll.sh"
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

T=$(mktemp -d)
sock=qorm-install-$$
cleanup() { tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$T"; }
trap cleanup EXIT
screen() { tmux -L "$sock" capture-pane -p -t e2e 2>/dev/null; }
fail() { echo "FAIL: $*"; echo "--- screen ---"; screen; exit 1; }
shows() { screen | grep -q -- "$1"; }
wait_for() { poll 100 shows "$1"; }

cmake --install "$build" --prefix "$T/prefix" >"$T/install.log" 2>&1 || { cat "$T/install.log"; fail "cmake --install failed"; }
for f in bin/qorm bin/dosshell libexec/qorm/qorm-program share/qorm/QORM1.DAT share/qorm/QORM4.DAT share/man/man1/qorm.1.gz \
         share/man/man1/dosshell.1.gz share/qorm/demo/QORM/QORM.DAT share/qorm/demo/GUS/DMP.EXE; do
  [ -e "$T/prefix/$f" ] || fail "the installation lacks $f"
done
[ -x "$T/prefix/share/qorm/demo/GUS/DMP.EXE" ] || fail "the demo's stand-ins are not executable"

mkdir -p "$T/empty"
printf 'set-option -g status off\nset-option -g remain-on-exit on\n' >"$T/tmux.conf"
tmux -L "$sock" -f "$T/tmux.conf" new-session -d -s e2e -x 80 -y 25 \
  "cd '$T/empty' && env -u QORM_DATADIR -u QORM_HOME -u XDG_DATA_HOME HOME='$T/user' QORM_DRIVES='C=$T' '$T/prefix/bin/qorm'; echo EXITED=\$?; sleep 30"

# A first start (no QORM.DAT) may offer to search the drives: cancel that.
wait_for "QORM v1.00 - Wavernook\|Locate Emulators/Players" || fail "qorm showed neither its main screen nor its first-start dialog"
if screen | grep -q "Locate Emulators/Players"; then
  tmux -L "$sock" send-keys -t e2e M-c
fi
wait_for "Choose Player" || fail "the main screen did not come up"
screen | grep -q "Could not find file" && fail "the installed screen images were not found"

# Help, About: the About image comes from the installed QORM4.DAT.
tmux -L "$sock" send-keys -t e2e M-h
sleep 0.3
tmux -L "$sock" send-keys -t e2e a
wait_for "About QORM v1.00 - Wavernook" || fail "the About image did not show"
tmux -L "$sock" send-keys -t e2e Enter
sleep 0.3

# The DOS prompt: the installed program (in libexec) runs the installed interpreter.
tmux -L "$sock" send-keys -t e2e M-f
sleep 0.3
tmux -L "$sock" send-keys -t e2e d
wait_for "Type EXIT to return to QORM" || fail "the DOS prompt did not open from the installed program"
tmux -L "$sock" send-keys -t e2e EXIT Enter
wait_for "Choose Player" || fail "the main screen did not come back after EXIT"
tmux -L "$sock" send-keys -t e2e Escape
wait_for "EXITED=0" || fail "qorm did not end with status 0 after Esc"
[ -e "$T/user/.local/share/qorm/QORM1.DAT" ] && fail "the installed images were copied into the start directory"
[ -e "$T/user/.local/share/qorm/QORM.DAT" ] || fail "QORM.DAT is not in the per-user directory"
[ -e "$T/empty/QORM.DAT" ] && fail "QORM.DAT was left in the directory qorm was started from"

# The installed dosshell on its own (no session to name the program) finds the
# installed program for QORM.EXE.
tmux -L "$sock" kill-session -t e2e
tmux -L "$sock" -f "$T/tmux.conf" new-session -d -s e2e -x 80 -y 25 \
  "cd '$T/empty' && env -u QORM_EXE -u QORM_DATADIR -u QORM_HOME -u XDG_DATA_HOME HOME='$T/user' QORM_DRIVES='C=$T' '$T/prefix/bin/dosshell'; echo EXITED=\$?; sleep 30"
wait_for 'C:\\EMPTY>' || fail "the installed dosshell showed no prompt"
tmux -L "$sock" send-keys -t e2e QORM.EXE Enter
# (Without the session it has no data directory named: it may miss the images.)
wait_for "QORM v1.00 - Wavernook\|Locate Emulators/Players\|Could not find file QORM1.DAT" ||
  fail "QORM.EXE did not start the installed program from dosshell"

# An installed qorm whose program cannot be run says so and ends; a QORM.EXE
# another session (or anyone) left named in the environment is not run instead.
chmod -x "$T/prefix/libexec/qorm/qorm-program"
printf '#!/bin/sh\ntouch "%s"\n' "$T/elsewhere-ran" >"$T/elsewhere.sh"
chmod +x "$T/elsewhere.sh"
tmux -L "$sock" kill-session -t e2e
tmux -L "$sock" -f "$T/tmux.conf" new-session -d -s e2e -x 80 -y 25 \
  "cd '$T/empty' && env -u QORM_DATADIR -u QORM_HOME -u XDG_DATA_HOME HOME='$T/user' QORM_DRIVES='C=$T' QORM_EXE='$T/elsewhere.sh' '$T/prefix/bin/qorm'; echo EXITED=\$?; sleep 30"
wait_for "EXITED=" || fail "qorm without a runnable program did not end"
shows "EXITED=1" || fail "qorm without a runnable program did not end with status 1"
shows "the QORM program is not installed here" || fail "qorm without a runnable program did not say so"
[ -e "$T/elsewhere-ran" ] && fail "the QORM_EXE left in the environment was run as the program"
echo "installed qorm reached its main screen, About image and DOS prompt; dosshell started the installed program; without its program qorm said so"
