#!/usr/bin/env bash
# End to end: the real build/qorm in tmux on a drive tree of temporary
# directories, with stand-in players that record their arguments and CMDLINE.
#
#   players_e2e.sh <path of build/qorm>
#
# Exit 0 on success, 77 (skipped) without tmux, 1 with a reason on failure.
set -uo pipefail

qorm=$1
source "$(dirname "$0")/../support/poll.sh"
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

T=$(mktemp -d)
sock=qorm-e2e-players-$$
cleanup() { tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$T"; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  tmux -L "$sock" capture-pane -p -t e2e 2>/dev/null
  echo "--- log ---"
  cat "$T/runs.log" 2>/dev/null
  exit 1
}

# --- the drive tree -------------------------------------------------------------
C=$T/c
mkdir -p "$C/QORM" "$C/MODS" "$C/GUS"

# A screen image whose top row reads the given text (white on blue), the rest
# blank: 0xFD, segment B800, offset 0, 4000 data bytes.
image() {
  local text=$1 out=$2 i
  {
    printf '\xfd\x00\xb8\x00\x00\xa0\x0f'
    for ((i = 0; i < 2000; i++)); do
      if ((i < ${#text})); then printf '%s\x1f' "${text:i:1}"; else printf ' \x07'; fi
    done
  } >"$out"
}
image "SPLASH-IMAGE-E2E" "$C/QORM/QORM1.DAT"
image "ABOUT-IMAGE-E2E" "$C/QORM/QORM4.DAT"

for f in A.MOD B.MOD C.MOD; do printf 'module' >"$C/MODS/$f"; done

# Stand-in players: one log line per run with the name, the arguments and
# CMDLINE; the list file of an "@" argument is copied after it.
standin() {
  cat >"$C/GUS/$1" <<EOF
#!/usr/bin/env bash
{
  printf '%s|%s|%s\n' "$1" "\$*" "\$CMDLINE"
  for a in "\$@"; do
    [ "\${a#@}" != "\$a" ] && sed 's/^/LIST:/' "\${a#@}"
  done
} >>"$T/runs.log"
exit 0  # a player that played (the loop's last test is no failure of it)
EOF
  chmod +x "$C/GUS/$1"
}
standin GUSMOD.EXE
standin DMP.EXE

# QORM.DAT: DMP chosen; both players' paths and default directories.
{
  for ((i = 0; i < 36; i++)); do
    case $i in
      4) printf '%-64s' 'C:\GUS\DMP.EXE' ;;
      5 | 30) printf '%-64s' 'C:\MODS' ;;
      29) printf '%-64s' 'C:\GUS\GUSMOD.EXE' ;;
      35) printf '%-64s' 'C:\MODS' ;;
      *) printf '%-64s' '' ;;
    esac
  done
  printf '\0\0'
} >"$C/QORM/QORM.DAT"

# --- tmux helpers ----------------------------------------------------------------
screen() { tmux -L "$sock" capture-pane -p -t e2e; }
keys() { tmux -L "$sock" send-keys -t e2e "$@"; }
shows() { screen | grep -qF -- "$1"; }
lacks() { ! shows "$1"; }
log_lines_at_least() { [ -f "$T/runs.log" ] && [ "$(wc -l <"$T/runs.log")" -ge "$1" ]; }
# Each waits up to 10 s.
wait_for() { poll 100 shows "$1" || fail "the screen never showed: $1"; }
wait_gone() { poll 100 lacks "$1" || fail "the screen still shows: $1"; }
wait_log_lines() { poll 100 log_lines_at_least "$1" || fail "expected $1 lines in the run log"; }
# The queue list's five rows: client rows 17..21, screen rows 19..23 (inside the
# border, below the menu bar); nothing else on them names a module.
queue_rows() { screen | sed -n '20,24p'; }

tmux -L "$sock" -f /dev/null new-session -d -s e2e -x 80 -y 25 "bash --norc --noprofile"
tmux -L "$sock" set-option -t e2e remain-on-exit on >/dev/null
tmux -L "$sock" pipe-pane -t e2e "cat >>'$T/stream.out'"
keys "cd '$C/QORM' && stty -a >'$T/stty.before' && QORM_DRIVES='C=$C' '$qorm'; stty -a >'$T/stty.after'; echo QORM-\$((1+1))-ENDED" Enter

# --- the splash, then the main screen ------------------------------------------
wait_for "Choose Player"
grep -qF "SPLASH-IMAGE-E2E" "$T/stream.out" || fail "the splash image never reached the terminal"
wait_for "QORM v1.00 - Wavernook"
wait_for " 3 Files"

# --- GusMOD: three files queued, three runs -----------------------------------------
keys M-c                      # into the player frame: the chosen option (DMP)
for i in 1 2 3 4 5; do keys Down; done   # down to GusMOD, choosing on the way
# Each Down chooses and stores a player; on a busy machine the last may take a while.
stored_player() { od -An -tu1 -j2304 -N1 "$C/QORM/QORM.DAT" | tr -d ' '; }
stored_gusmod() { [ "$(stored_player)" = 5 ]; }
poll 100 stored_gusmod || fail "GusMOD (5) is not the stored player"
# Shift+Tab from the option: Command4, Command3, Command2, List2, List1.
for i in 1 2 3 4 5; do keys BTab; done
keys Home Space Space Space
wait_for "C.MOD"
[ "$(queue_rows | grep -c '[A-C]\.MOD')" = 3 ] || fail "three lines expected in the queue list"
keys M-p
wait_log_lines 3
# The launcher hands over "C:\GUS\GUSMOD.EXE C:\MODS\A.MOD" and the padded name's
# seven blanks, and CMDLINE keeps them.
pad="       "
expected="GUSMOD.EXE|$C/MODS/A.MOD|C:\\GUS\\GUSMOD.EXE C:\\MODS\\A.MOD$pad
GUSMOD.EXE|$C/MODS/B.MOD|C:\\GUS\\GUSMOD.EXE C:\\MODS\\B.MOD$pad
GUSMOD.EXE|$C/MODS/C.MOD|C:\\GUS\\GUSMOD.EXE C:\\MODS\\C.MOD$pad"
[ "$(cat "$T/runs.log")" = "$expected" ] || fail "GusMOD runs differ; expected:
$expected"
no_queue() { shows "Choose Player" && [ "$(queue_rows | grep -c '[A-C]\.MOD')" = 0 ]; }
queue_empty() { poll 100 no_queue || fail "the queue list is not empty after playing"; }
queue_empty

# --- DMP: three files queued, one run with the list file --------------------------
: >"$T/runs.log"
keys M-c
for i in 1 2 3 4 5; do keys Up; done
sleep 0.2
for i in 1 2 3 4 5; do keys BTab; done
keys Home Space Space Space
keys M-p
wait_log_lines 4
expected="DMP.EXE|@$C/QORM/QORM\$\$\$\$.\$\$\$|C:\\GUS\\DMP.EXE  @C:\\QORM\\QORM\$\$\$\$.\$\$\$
LIST:C:\\MODS\\A.MOD       "$'\r'"
LIST:C:\\MODS\\B.MOD       "$'\r'"
LIST:C:\\MODS\\C.MOD       "$'\r'
[ "$(cat "$T/runs.log")" = "$expected" ] || fail "the DMP run differs; expected:
$expected"
wait_for "Choose Player"

# --- About: the image until a key ----------------------------------------------------
keys M-h
sleep 0.2
keys a
wait_for "ABOUT-IMAGE-E2E"
sleep 0.3
screen | grep -qF "ABOUT-IMAGE-E2E" || fail "the About image went away without a key"
keys x
wait_for "Choose Player"
wait_gone "ABOUT-IMAGE-E2E"

# --- the DOS prompt and back ---------------------------------------------------------
keys M-f
sleep 0.2
keys d
wait_for "Type EXIT to return to QORM"
wait_for "QORM DOS - C:\\QORM>"
keys "exit" Enter
wait_for "Choose Player"

# --- Esc ends with the terminal sane --------------------------------------------------
keys Escape
wait_for "QORM-2-ENDED"  # printed by the shell; the typed line shows the unexpanded form
[ -f "$T/stty.after" ] || fail "stty did not run after QORM"
diff <(tr ' ' '\n' <"$T/stty.before" | grep -E '^-?(icanon|echo|isig|icrnl|opost)$') \
     <(tr ' ' '\n' <"$T/stty.after" | grep -E '^-?(icanon|echo|isig|icrnl|opost)$') >/dev/null \
  || fail "terminal modes differ after QORM"
[ "$(wc -c <"$C/QORM/Q\$\$.BAT")" = 2 ] || fail "Q\$\$.BAT is not 2 bytes after the exit"
echo "PASS"
