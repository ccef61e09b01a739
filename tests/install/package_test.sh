#!/usr/bin/env bash
# The Debian package and the manual pages: `cpack -G DEB` builds a package
# that holds the programs, the images and the pages, declares its libraries
# (libc6, and libxmp4 for the module information) and suggests the players;
# `man -l` renders both pages without a warning.
#
#   package_test.sh <build dir> <source dir>
set -uo pipefail
build=$1 source=$2
fail() { echo "FAIL: $*"; exit 1; }

for page in "$source"/man/qorm.1 "$source"/man/dosshell.1; do
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $(basename "$page") warns: $warnings"
  else
    echo "man is not installed: the pages' rendering is not checked"
  fi
done

command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack -G DEB failed"; }
deb=$(ls "$out"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/qorm ./usr/bin/dosshell ./usr/libexec/qorm/qorm-program ./usr/share/qorm/QORM1.DAT ./usr/share/qorm/QORM4.DAT \
         ./usr/share/man/man1/qorm.1.gz ./usr/share/man/man1/dosshell.1.gz; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
info=$(dpkg-deb --info "$deb")
grep -q "^ Depends:.*libc6" <<<"$info" || fail "the package declares no dependency on libc6: $info"
grep -q "^ Depends:.*libxmp4" <<<"$info" || fail "the package declares no dependency on libxmp4 (module information): $info"
grep -q "^ Suggests: dosbox, xmp, timidity" <<<"$info" || fail "the package does not suggest the players"
echo "package $(basename "$deb") is complete"
