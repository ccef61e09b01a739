#!/usr/bin/env bash
# Builds QORM and starts it in a ready demo directory: demo/ is drive C:, and
# QORM runs in C:\QORM and keeps its files there, also on a start without
# QORM.DAT (see scripts/make-demo.sh for what the demo holds).
# Arguments go to make-demo.sh (--fresh starts without a QORM.DAT).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
# Only what the demo needs is built; the tests stay configured for ./test.sh.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target qorm dosshell qorm_screen_images mkmusic
notes=$(scripts/make-demo.sh build "$@")
echo "$notes"
# A word on the machine (no sound device) is read before QORM's screen covers it.
if grep -q '^no sound device' <<<"$notes" && [ -t 0 ]; then
  read -rsn1 -t 8 -p "QORM starts at a key (or in eight seconds)" _ || true
  echo
fi
root=$PWD
cd demo/QORM
QORM_DRIVES="C=$root/demo" exec "$root/build/qorm" --here
