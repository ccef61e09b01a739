#!/usr/bin/env bash
# The host options of qorm and dosshell: what each prints first and its exit
# status. Nothing here may start the full-screen program, which refuses to
# start without the session.
#
#   options_test.sh <qorm> <dosshell> <qorm-program>
set -uo pipefail
qorm=$1 dosshell=$2 program=$3
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# program | arguments | expected status | expected first line (a grep pattern) | stream
# [| drive map, C=/ when not given]
cases=(
  "$qorm|--help|0|^Usage: qorm |out"
  "$qorm|-h|0|^Usage: qorm |out"
  "$qorm|--version|0|^qorm (QORM) 1\.00 |out"
  "$qorm|--frobnicate|2|^qorm: unknown option '--frobnicate' (see qorm --help)\$|err"
  "$qorm|-x|2|^qorm: unknown option '-x' |err"
  "$qorm|/NOSCREEN|2|^qorm: unexpected argument '/NOSCREEN' |err"
  "$qorm|--help --frobnicate|0|^Usage: qorm |out"
  "$qorm|--here --help|0|^Usage: qorm |out"
  "$qorm|--here /NOSCREEN|2|^qorm: unexpected argument '/NOSCREEN' |err"
  "$dosshell|--help|0|^Usage: dosshell |out"
  "$dosshell|--version|0|^dosshell (QORM) 1\.00 - QORM DOS Version 1\.00\$|out"
  "$dosshell|--bogus|2|^dosshell: unknown option '--bogus' (see dosshell --help)\$|err"
  "$dosshell|/C ECHO --help|0|^--help|out"
  # A drive map that names a letter twice, or cannot be read, is refused before anything starts.
  "$qorm||2|^QORM: the drive map (QORM_DRIVES) names drive C: twice\$|err|C=/a;C=/"
  "$qorm|--here|2|^QORM: the drive map (QORM_DRIVES) names drive D: twice\$|err|C=/;D=/tmp;d=/"
  "$qorm||2|^QORM: the drive map (QORM_DRIVES) is not usable: |err|C=relative"
  "$dosshell|/C ECHO x|2|^dosshell: the drive map (QORM_DRIVES) names drive C: twice\$|err|C=/a;C=/"
  "$dosshell||2|^dosshell: the drive map (QORM_DRIVES) names drive E: twice\$|err|E=/;C=/;e=/tmp"
  "$dosshell|/C ECHO x|0|^x|out|C=/;D=/tmp"
  "$program||2|^qorm-program: the main screen is started by qorm; run qorm\$|err"
  "$program|--help|2|^qorm-program: the main screen is started by qorm; run qorm\$|err"
)

for c in "${cases[@]}"; do
  IFS='|' read -r program args want_status want_line stream drives <<<"$c"
  # shellcheck disable=SC2086  # the arguments are words on purpose
  out=$(cd "$work" && QORM_DRIVES="${drives:-C=/}" timeout 10 "$program" $args 2>"$work/err" </dev/null)
  status=$?
  err=$(cat "$work/err")
  text=$out
  [ "$stream" = err ] && text=$err
  first=$(printf '%s\n' "$text" | head -n 1)
  if [ "$status" != "$want_status" ] || ! grep -q -- "$want_line" <<<"$first"; then
    echo "FAIL: $(basename "$program") $args: status $status (want $want_status), first line '$first' (want /$want_line/ on std$stream)"
    failures=$((failures + 1))
  fi
  if [ "$stream" = err ] && [ "$(printf '%s\n' "$err" | wc -l)" != 1 ]; then
    echo "FAIL: $(basename "$program") $args: more than one line on stderr: $err"
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ] && echo "all option cases pass"
exit $((failures > 0))
