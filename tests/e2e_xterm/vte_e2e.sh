#!/usr/bin/env bash
# End to end in a VTE terminal (sakura, else xfce4-terminal) under a virtual X
# server: Alt+B typed in the shell sends ESC b before QORM runs and still does
# after it has ended, with a player run between. VTE forgets a saved mode
# after its first restore, so a Meta-sends-Escape mode (1036) restored twice
# would leave Alt sending no Esc in the user's shell.
#
#   vte_e2e.sh <path of build/qorm>
#
# Exit 0 on success, 77 (skipped) without the X packages or a VTE terminal,
# 1 with a reason on failure.
set -uo pipefail

qorm=$(realpath "$1")
source "$(dirname "$0")/../support/poll.sh"
source "$(dirname "$0")/../support/xvfb.sh"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (packages xvfb, xdotool)"; exit 77; }
done
if command -v sakura >/dev/null; then
  terminal=sakura
elif command -v xfce4-terminal >/dev/null; then
  terminal=xfce4-terminal
else
  echo "no VTE terminal is installed (package sakura or xfce4-terminal)"
  exit 77
fi

T=$(mktemp -d)
xvfb_pid=
terminal_pid=
trap end_x_test EXIT
fail() {
  echo "FAIL ($terminal): $*"
  exit 1
}

# --- the drive tree: DMP chosen, a stand-in that logs its run ------------------
C=$T/c
build=$(dirname "$qorm")
mkdir -p "$C/QORM" "$C/MODS" "$C/GUS"
cp "$build/QORM1.DAT" "$build/QORM4.DAT" "$C/QORM/"
printf 'module' >"$C/MODS/A.MOD"
printf '#!/bin/sh\necho "DMP ran" >>"%s"\n' "$T/runs.log" >"$C/GUS/DMP.EXE"
chmod +x "$C/GUS/DMP.EXE"
{
  for ((i = 0; i < 36; i++)); do
    case $i in
      4) printf '%-64s' 'C:\GUS\DMP.EXE' ;;
      5) printf '%-64s' 'C:\MODS' ;;
      *) printf '%-64s' '' ;;
    esac
  done
  printf '\0\0'
} >"$C/QORM/QORM.DAT"

# The shell's side: one chord read raw before QORM and one after, as typed.
cat >"$T/session.sh" <<EOF
#!/usr/bin/env bash
tty >"$T/tty"
chord() {
  touch "$T/\$1.waiting"
  IFS= read -rsn2 -t 4 k
  printf '%q\n' "\$k" >"$T/\$1"
}
chord before
cd "$C/QORM" && QORM_DRIVES="C=$C" "$qorm"
echo \$? >"$T/status"
chord after
touch "$T/done"
sleep 30
EOF
chmod +x "$T/session.sh"

# --- the X server and the terminal ---------------------------------------------
start_xvfb "$T/xvfb.log" || fail "Xvfb did not start: $(cat "$T/xvfb.log")"
export XDG_CONFIG_HOME=$T/config HOME=$T NO_AT_BRIDGE=1
case $terminal in
  sakura) sakura -c 80 -r 24 -x "$T/session.sh" >"$T/terminal.log" 2>&1 & ;;
  xfce4-terminal) xfce4-terminal --disable-server --geometry=80x24 -x "$T/session.sh" >"$T/terminal.log" 2>&1 & ;;
esac
terminal_pid=$!
window=
window_up() {
  window=$(xdotool search --onlyvisible --pid "$terminal_pid" 2>/dev/null | head -n 1)
  [ -n "$window" ] && [ -f "$T/before.waiting" ]
}
poll 150 window_up || fail "the terminal window never appeared: $(cat "$T/terminal.log")"
key() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --window "$window" "$@"
}
sleep 0.3
key alt+b
poll 60 test -s "$T/before" || fail "the shell got no chord before QORM"
[ "$(cat "$T/before")" = "\$'\\Eb'" ] || fail "Alt+B sent $(cat "$T/before") before QORM ran"

# QORM's main screen: raw mode, then its modes; Alt+P plays, Alt+X ends it.
tty_raw() { stty -F "$(cat "$T/tty")" -a 2>/dev/null | grep -q -- '-icanon'; }
poll 100 tty_raw || fail "QORM never took the terminal"
sleep 1.5
key alt+p
poll 100 test -s "$T/runs.log" || fail "Alt+P did not play"
sleep 0.5
poll 100 tty_raw || fail "QORM did not take the terminal back"
sleep 0.5
key alt+x
poll 100 test -f "$T/after.waiting" || fail "Alt+X did not end QORM"
[ "$(cat "$T/status")" = 0 ] || fail "QORM ended with status $(cat "$T/status")"
sleep 0.3
key alt+b
poll 60 test -s "$T/after" || fail "the shell got no chord after QORM"
[ "$(cat "$T/after")" = "\$'\\Eb'" ] || fail "Alt+B sends $(cat "$T/after") after QORM, not ESC b"
echo "$terminal: Alt+B sends ESC b in the shell before and after QORM (with a player run between)"
