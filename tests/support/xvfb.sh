# A virtual X server for the terminal emulator tests (sourced, not run).
#
# start_xvfb LOG: starts Xvfb on a display of the test's own, sets xvfb_pid
# and exports DISPLAY; fails (with Xvfb's words in LOG) when none starts.
#
# The display is one no server holds (no lock file, no socket, none in the
# abstract namespace, where clients look first, so a server whose lock file
# was removed still counts). Servers started at once by other runs may pick
# the same number; Xvfb then fails on the lock or the socket and the next
# number is tried. A server that never answers is ended, not left behind.
display_taken() {
  [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ] ||
    grep -q " @/tmp/.X11-unix/X$1\$" /proc/net/unix
}

start_xvfb() {
  local log=$1 display= candidate=$((200 + (RANDOM % 700))) attempt i
  for attempt in $(seq 20); do
    candidate=$((candidate + 1))
    display_taken "$candidate" && continue
    Xvfb ":$candidate" -screen 0 1024x768x24 -nolisten tcp -noreset >"$log" 2>&1 &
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
  [ -n "$display" ] || return 1
  export DISPLAY=:$display
}

# end_x_test: the trap on EXIT of such a test: ends the terminal emulator
# (terminal_pid) and the X server, and removes the test's directory $T.
end_x_test() {
  [ -n "${terminal_pid:-}" ] && kill "$terminal_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$T"
}
