#!/usr/bin/env bash
# End to end in a real terminal emulator: build/qorm in Debian's xterm (its
# default settings) under a virtual X server, keys typed with xdotool. Alt+P
# plays the highlighted module, Ctrl+I runs ULTRINIT (not a Tab), Tab moves the
# focus, Ctrl+C runs GUSDRAM, Alt+X ends QORM, and the terminal's modes and
# tty settings afterwards are those it had before.
#
#   xterm_e2e.sh <path of build/qorm>
#
# Exit 0 on success, 77 (skipped) without the X packages, 1 with a reason on
# failure (a screenshot of the window is kept in $QORM_E2E_KEEP when set).
set -uo pipefail

qorm=$1
source "$(dirname "$0")/../support/poll.sh"
build=$(dirname "$qorm")
for tool in Xvfb xterm xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (packages xvfb, xterm, xdotool)"; exit 77; }
done

T=$(mktemp -d)
xvfb_pid=
xterm_pid=
cleanup() {
  [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$T"
}
trap cleanup EXIT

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
# A display of the test's own: one no server holds (no lock file, no socket,
# none in the abstract namespace, where clients look first, so a server whose
# lock file was removed still counts). Servers started at once by other runs
# may pick the same number; Xvfb then fails on the lock or the socket and the
# next number is tried. A server that never answers is ended, not left behind.
display_taken() {
  [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ] ||
    grep -q " @/tmp/.X11-unix/X$1\$" /proc/net/unix
}
display=
candidate=$((200 + (RANDOM % 700)))
for attempt in $(seq 20); do
  candidate=$((candidate + 1))
  display_taken "$candidate" && continue
  Xvfb ":$candidate" -screen 0 1024x768x24 -nolisten tcp -noreset >"$T/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for ((i = 0; i < 300; i++)); do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    if DISPLAY=":$candidate" xdotool getdisplaygeometry >/dev/null 2>&1 &&
      [ "$(tr -d ' ' <"/tmp/.X$candidate-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
      display=$candidate
      break
    fi
    sleep 0.1
  done
  [ -n "$display" ] && break
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
done
[ -n "$display" ] || fail "Xvfb did not start: $(cat "$T/xvfb.log")"
export DISPLAY=:$display

# xterm logs what it is sent, so the test can tell when the main screen is up.
xterm -geometry 80x25 -l -lf "$T/xterm.log" -e "$T/session.sh" &
xterm_pid=$!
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
