#!/usr/bin/env bash
# The sources stay as .clang-format lays them out: lists every file the
# formatter would change and fails when there is one. The layout differs
# between clang-format's major versions, so another major version than the
# one the tree was formatted with skips (status 77) and says so.
set -u
top="$1"
want=14
command -v clang-format >/dev/null || { echo "skipped: clang-format is not installed"; exit 77; }
major=$(clang-format --version | sed -nE 's/.*version ([0-9]+).*/\1/p')
[ "$major" = "$want" ] || { echo "skipped: clang-format $major here; the tree is laid out by clang-format $want"; exit 77; }
cd "$top" || exit 1
files=$(find src tests tools bench \( -name '*.cpp' -o -name '*.h' \) | sort)
[ -n "$files" ] || { echo "no sources found under $top"; exit 1; }
bad=$(while read -r f; do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done <<<"$files")
if [ -n "$bad" ]; then
  echo "not laid out as .clang-format says (clang-format -i FILE mends it):"
  echo "$bad"
  exit 1
fi
echo "every source file is laid out as .clang-format says"
