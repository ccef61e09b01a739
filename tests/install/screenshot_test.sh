#!/usr/bin/env bash
# The README's picture of the main screen is the program's real screen: made
# again from the headless driver, it must equal the checked-in file.
#
#   screenshot_test.sh <qorm-screenshot> <image dir> <checked-in svg>
set -uo pipefail
tool=$1 images=$2 checked_in=$3
fresh=$(mktemp --suffix=.svg)
trap 'rm -f "$fresh"' EXIT
"$tool" "$images" "$fresh" || { echo "FAIL: qorm-screenshot failed"; exit 1; }
if ! cmp -s "$fresh" "$checked_in"; then
  echo "FAIL: docs/main-screen.svg no longer shows the main screen; run"
  echo "  cmake --build build --target screenshot"
  echo "and check the picture in. The difference:"
  diff "$checked_in" "$fresh" | head -40
  exit 1
fi
echo "docs/main-screen.svg is current"
