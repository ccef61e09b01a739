#!/usr/bin/env bash
# Builds QORM and starts it in a ready demo directory.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORM_TESTS=OFF
cmake --build build --target qorm
exec build/qorm
