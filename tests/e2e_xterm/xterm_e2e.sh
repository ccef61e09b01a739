#!/usr/bin/env bash
# End to end in a real terminal emulator: build/qorm in Debian's xterm (its
# default settings and its default size, 80 x 24) under a virtual X server,
# keys typed with xdotool. Alt+P plays the highlighted module (the player
# finds the terminal's colours reset), Ctrl+I runs ULTRINIT (not a Tab), Tab
# moves the focus, Ctrl+C runs GUSDRAM, Alt+X ends QORM, and the terminal's
# modes and tty settings afterwards are those it had before.
#
#   xterm_e2e.sh <path of build/qorm>
#
# Exit 0 on success, 77 (skipped) without the X packages, 1 with a reason on
# failure (a screenshot of the window is kept in $QORM_E2E_KEEP when set).
set -uo pipefail

qorm=$1
source "$(dirname "$0")/../support/poll.sh"
source "$(dirname "$0")/../support/xvfb.sh"
build=$(dirname "$qorm")
for tool in Xvfb xterm xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (packages xvfb, xterm, xdotool)"; exit 77; }
done

T=$(mktemp -d)
xvfb_pid=
terminal_pid=
trap end_x_test EXIT

fail() {
  echo "FAIL: $*"
  echo "--- runs ---"
  cat "$T/runs.log" 2>/dev/null
  if [ -n "${QORM_E2E_KEEP:-}" ] && command -v xwd >/dev/null && [ -n "${window:-}" ]; then
    xwd -id "$window" -out "$QORM_E2E_KEEP/xterm_e2e.xwd" 2>/dev/null && echo "screenshot: $QORM_E2E_KEEP/xterm_e2e.xwd"
  fi
  exit 1
}

# --- the drive tree: DMP, ULTRINIT and GUSDRAM stand-ins that log their runs ----
C=$T/c
mkdir -p "$C/QORM" "$C/MODS" "$C/GUS" "$C/ULTRASND"
cp "$build/QORM1.DAT" "$build/QORM4.DAT" "$C/QORM/"
for f in A.MOD B.MOD C.MOD; do printf 'module' >"$C/MODS/$f"; done
standin() {
  printf '#!/bin/sh\nprintf "%%s|%%s\\n" "%s" "$CMDLINE" >>"%s"\n' "$2" "$T/runs.log" >"$C/$1"
  chmod +x "$C/$1"
}
standin GUS/DMP.EXE DMP
# The player also prints a line and asks the terminal for its graphic
# rendition (DECRQSS): default colours, as the screen was cleared in, so its
# text does not stand in strips of another colour on it.
{
  printf 'sgr_out=%q\n' "$T/sgr"
  cat <<'PLAYER'
echo PLAYER-OUTPUT
old=$(stty -g); stty raw -echo
printf '\033P$qm\033\\'
reply=$(bash -c 'IFS= read -r -d "\\" -t 3 r; printf "%q" "$r"')
stty "$old"
printf '%s\n' "$reply" >"$sgr_out"
PLAYER
} >>"$C/GUS/DMP.EXE"
standin ULTRASND/ULTRINIT.EXE ULTRINIT
standin ULTRASND/GUSDRAM.COM GUSDRAM
{
  for ((i = 0; i < 36; i++)); do
    case $i in
      4) printf '%-64s' 'C:\GUS\DMP.EXE' ;;
      5) printf '%-64s' 'C:\MODS' ;;
      13) printf '%-64s' 'C:\ULTRASND\ULTRINIT.EXE' ;;
      14) printf '%-64s' 'C:\ULTRASND\GUSDRAM.COM' ;;
      *) printf '%-64s' '' ;;
    esac
  done
  printf '\0\0'
} >"$C/QORM/QORM.DAT"

# The terminal's modes as it reports them: modifyOtherKeys, Meta sends Esc,
# the mouse and paste modes, the alternate screen, autowrap, the cursor.
cat >"$T/modes.sh" <<'PROBE'
#!/usr/bin/env bash
out=$1
stty -g >"$out.stty"
stty raw -echo
printf '\033[?4m\033[?1036$p\033[?1000$p\033[?1002$p\033[?1006$p\033[?2004$p\033[?1049$p\033[?7$p\033[?25$p\033[c'
IFS= read -r -d c -t 3 reply
stty "$(cat "$out.stty")"
printf '%q\n' "$reply" >"$out"
PROBE
chmod +x "$T/modes.sh"

cat >"$T/session.sh" <<EOF
#!/usr/bin/env bash
tty >"$T/tty"
"$T/modes.sh" "$T/before"
cd "$C/QORM" && QORM_DRIVES="C=$C" "$qorm"
echo \$? >"$T/status"
"$T/modes.sh" "$T/after"
touch "$T/done"
sleep 30
EOF
chmod +x "$T/session.sh"

# --- the X server and the xterm ------------------------------------------------
start_xvfb "$T/xvfb.log" || fail "Xvfb did not start: $(cat "$T/xvfb.log")"

# xterm logs what it is sent, so the test can tell when the main screen is up.
xterm -geometry 80x24 -l -lf "$T/xterm.log" -e "$T/session.sh" &
terminal_pid=$!
window=
window_up() {
  window=$(xdotool search --onlyvisible --class xterm 2>/dev/null | head -n 1)
  [ -n "$window" ] && [ -f "$T/before" ]
}
poll 100 window_up || fail "the xterm window never appeared"
# The main screen is up once its file list is out (the splash has no module
# names); only then does QORM read keys with its key modes on.
poll 300 grep -saq "C\.MOD" "$T/xterm.log" || fail "the main screen never showed"
sleep 0.3

key() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --window "$window" "$@"
}
runs_at_least() { [ -f "$T/runs.log" ] && [ "$(wc -l <"$T/runs.log")" -ge "$1" ]; }
wait_runs() { poll 100 runs_at_least "$1" || fail "expected $1 runs: $2"; }
last_run() { tail -n 1 "$T/runs.log"; }
# After a run QORM takes the terminal back (raw again, then its key modes);
# a key sent before that arrives as the plain terminal sends it (Ctrl+I as Tab).
tty_raw() { stty -F "$(cat "$T/tty")" -a 2>/dev/null | grep -q -- '-icanon'; }
wait_taken_back() {
  poll 100 tty_raw
  sleep 0.3
}

# Tab through the option group and the nine Set buttons, the drive and the
# directory list to the file list; Down highlights its first module; Alt+P
# plays it. Had Tab not moved, Down would have chosen P669 instead.
for ((i = 0; i < 12; i++)); do key Tab; done
key Down
key alt+p
wait_runs 1 "Alt+P did not play the highlighted module"
case "$(last_run)" in
  'DMP|C:\GUS\DMP.EXE '*' C:\MODS\A.MOD'*) ;;
  *) fail "Alt+P ran: $(last_run)" ;;
esac
wait_taken_back
poll 50 test -s "$T/sgr" || fail "the player got no rendition reply"
[ "$(cat "$T/sgr")" = "\$'\\EP1\$r0m\\E'" ] || fail "the player found the rendition $(cat "$T/sgr"), not the default"
# The last erase before the player's text went out in the default colours.
perl -0777 -e '$_ = <STDIN>; s/PLAYER-OUTPUT.*//s or exit 2; my $at = rindex($_, "\e[2J");
  exit 3 if $at < 0; my @sgr = substr($_, 0, $at) =~ /\e\[([0-9;]*)m/g; exit($sgr[-1] =~ /^0?$/ ? 0 : 1)' \
  <"$T/xterm.log" || fail "the screen was not cleared in the default colours before the player"

key ctrl+i
wait_runs 2 "Ctrl+I did not run ULTRINIT"
[ "$(last_run)" = 'ULTRINIT|C:\ULTRASND\ULTRINIT.EXE -l -o -m' ] || fail "Ctrl+I ran: $(last_run)"
sleep 0.3
key space  # the utility's "press any key"
sleep 0.5

key ctrl+c
wait_runs 3 "Ctrl+C did not run GUSDRAM"
[ "$(last_run)" = 'GUSDRAM|C:\ULTRASND\GUSDRAM.COM' ] || fail "Ctrl+C ran: $(last_run)"
sleep 0.3
key space
sleep 0.5

key alt+x
poll 100 test -f "$T/done" || fail "Alt+X did not end QORM"
[ "$(cat "$T/status")" = 0 ] || fail "QORM ended with status $(cat "$T/status")"
[ "$(wc -l <"$T/runs.log")" = 3 ] || fail "more runs than asked for"
[ "$(cat "$T/before.stty")" = "$(cat "$T/after.stty")" ] || fail "the tty settings changed"
[ -n "$(cat "$T/before")" ] || fail "xterm did not answer the mode queries"
[ "$(cat "$T/before")" = "$(cat "$T/after")" ] ||
  fail "the terminal's modes changed: before $(cat "$T/before"), after $(cat "$T/after")"
echo "xterm: Alt+P, Ctrl+I, Tab, Ctrl+C and Alt+X work; the terminal is as it was"
