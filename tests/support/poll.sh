# Polling for the shell-script end-to-end tests (sourced, not run).
#
# poll N COMMAND [ARG...]: runs the command every tenth of a second until it
# succeeds, at most N times; fails when it never does.
poll() {
  local tries=$1 i
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
