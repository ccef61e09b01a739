#!/usr/bin/env bash
# Runs a README command on a fresh Debian 12 made by debootstrap, to find a set-up
# step that scripts/install-deps.sh lacks: a machine with many packages hides
# one. Needs root, network and some minutes, so ./test.sh does not run it.
#
#   scripts/fresh-machine-check.sh <new directory> [command, default ./test.sh]
#
# The repository's committed HEAD is cloned into <new directory>/root/qorm
# (with ../shared beside it when there is one here), the command runs there
# without a terminal, and its output goes to <new directory>.log. The chroot
# is kept for a look inside; `umount -R` its proc, sys and dev before removing it.
set -euo pipefail
root=$1
command=${2:-./test.sh}
repo=$(cd "$(dirname "$0")/.." && pwd)
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
[ "$(id -u)" -eq 0 ] || { echo "fresh-machine-check: needs root" >&2; exit 1; }
[ ! -e "$root" ] || { echo "fresh-machine-check: $root exists" >&2; exit 1; }
command -v debootstrap >/dev/null || { apt-get update && apt-get install -y debootstrap; }

debootstrap bookworm "$root" "${mirror:-http://deb.debian.org/debian}" >"$root.debootstrap.log"
[ ! -f /etc/apt/sources.list.d/debian.sources ] || {
  rm -f "$root/etc/apt/sources.list"
  cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/"
}
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q "$repo" "$root/root/qorm"
[ ! -d "$repo/../shared" ] || cp -a "$repo/../shared" "$root/root/shared"

mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys"
mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev"
trap 'umount -R "$root/proc" "$root/sys" "$root/dev"' EXIT
start=$(date +%s)
status=0
chroot "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  bash -c "cd /root/qorm && $command" </dev/null >"$root.log" 2>&1 || status=$?
echo "fresh-machine-check: '$command' ended with status $status after $(($(date +%s) - start)) s (output in $root.log)"
exit "$status"
