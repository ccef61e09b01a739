#!/usr/bin/env bash
# Installs the build and test tools the project needs, when they are missing,
# and, where it can, the real players the demo and some tests use: dosbox
# (DOS programs with an emulated UltraSound), xmp (modules) and timidity (MIDI).
# Without them those tests skip and say why; QORM itself needs none of them.
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v ninja >/dev/null || need+=(ninja-build)
command -v tmux >/dev/null || need+=(tmux)
# The test in a real terminal emulator: xterm under a virtual X server.
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xterm >/dev/null || need+=(xterm)
command -v xdotool >/dev/null || need+=(xdotool)
command -v xwd >/dev/null || need+=(x11-apps)
command -v clang-format >/dev/null || need+=(clang-format)     # the sources' layout test
command -v man >/dev/null || need+=(man-db)                 # the manual pages' test
# cpack's Debian package: dpkg-shlibdeps finds its dependencies, among the
# files that file(1) tells it are ELF binaries.
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v file >/dev/null || need+=(file)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
# The module information (F3) reads tracker formats with libxmp, found by pkg-config.
command -v pkg-config >/dev/null || need+=(pkg-config)
[ -f /usr/include/xmp.h ] || need+=(libxmp-dev)
optional=()
# sakura: a VTE terminal for the test of Alt in the shell after QORM.
for program in dosbox xmp timidity sakura; do
  command -v "$program" >/dev/null || optional+=("$program")
done
[ ${#need[@]} -gt 0 ] || [ ${#optional[@]} -gt 0 ] || exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    [ ${#need[@]} -eq 0 ] || { echo "install-deps: needs root or sudo for: ${need[*]}" >&2; exit 1; }
    echo "install-deps: not installing ${optional[*]} (needs root or sudo)" >&2
    exit 0
  fi
  SUDO=sudo
fi
install() { DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "$@"; }
if [ ${#need[@]} -gt 0 ]; then
  $SUDO apt-get update
  install "${need[@]}"
elif ! $SUDO apt-get update >/dev/null 2>&1; then
  echo "install-deps: apt-get update failed; not installing ${optional[*]}" >&2
  exit 0
fi
# One at a time, so a package this machine cannot get leaves the others.
for package in "${optional[@]}"; do
  install "$package" >/dev/null 2>&1 || echo "install-deps: could not install $package; what needs it is skipped" >&2
done
