#!/usr/bin/env bash
# make test as a newcomer's machine runs it: in a fresh Debian 12 root that holds only what a
# minimal system has (git, make, ca-certificates), with the commit checked out here cloned into it,
# so that no package or file left on this machine can make it pass. .ci/run and make test-fresh
# run it.
#
#   scripts/fresh-root.sh              (LUMIDAL_FRESH_COMMIT=COMMIT: that commit instead of HEAD)
#
# The root is made with mmdebstrap from Debian's mirror (bookworm with its updates and security
# suites, as an installed system has them); the base is kept in /var/cache/lumidal-ci for a day and
# unpacked afresh for every run. make test runs there as root, through chroot, in a mount namespace
# of its own: /proc, /sys, /dev and /dev/pts bound in, a tmpfs on /dev/shm, and the root's own /tmp
# (and so its own /tmp/.X11-unix). The root is removed afterwards; its test results are copied to
# build/fresh-root/ first. The status is make test's.
#
# Where that cannot be (not root, no mmdebstrap and none to install, no mirror), it says so in one
# line and runs make test here instead.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache=/var/cache/lumidal-ci
base="$cache/bookworm-base.tar"
suites=("deb http://deb.debian.org/debian bookworm main"
        "deb http://deb.debian.org/debian bookworm-updates main"
        "deb http://deb.debian.org/debian-security bookworm-security main")

inPlace() {
  echo "fresh-root: $1; running make test here instead" >&2
  cd "$here"
  exec make test
}

[ "$(id -u)" -eq 0 ] || inPlace "a fresh root needs root (chroot, mounts)"
if ! command -v mmdebstrap >/dev/null; then
  echo "fresh-root: installing mmdebstrap, which makes the root" >&2
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap; } \
    >/dev/null 2>&1 || inPlace "mmdebstrap is missing and could not be installed"
fi
commit=$(git -C "$here" rev-parse "${LUMIDAL_FRESH_COMMIT:-HEAD}")

# The base root, made again once it is a day old.
mkdir -p "$cache"
if [ -z "$(find "$base" -mmin -1440 2>/dev/null)" ]; then
  echo "fresh-root: making a Debian 12 base root (mmdebstrap)" >&2
  rm -f "$cache/bookworm-base.new.tar"
  mmdebstrap --quiet --variant=debootstrap --include=git,make,ca-certificates bookworm "$cache/bookworm-base.new.tar" \
    "${suites[@]}" >/dev/null 2>"$cache/mmdebstrap.log" ||
    inPlace "mmdebstrap could not make a root (see $cache/mmdebstrap.log)"
  mv "$cache/bookworm-base.new.tar" "$base"
fi

work=$(mktemp -d /var/tmp/lumidal-fresh.XXXXXX)
root="$work/root"
cleanup() {
  # Whatever the run left running there goes first, then the root.
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null || true
  done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
mkdir "$root"
tar -xf "$base" -C "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone --quiet --no-hardlinks "$here" "$root/work/lumidal"
git -C "$root/work/lumidal" checkout --quiet "$commit"
echo "fresh-root: make test of $commit in a fresh Debian 12 root ($root)" >&2

status=0
unshare --mount --propagation private bash -euo pipefail -c '
  root=$1
  # The root a mount point, as on any system: a test that makes a mount namespace of its own needs it.
  mount --bind "$root" "$root"
  mount --rbind /proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  mkdir -p -m 1777 "$root/tmp/.X11-unix"
  exec chroot "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb bash -c "cd /work/lumidal && make test"
' fresh-root "$root" || status=$?
rm -rf "$here/build/fresh-root"
mkdir -p "$here/build/fresh-root"
cp -r "$root/work/lumidal/build/test-results" "$here/build/fresh-root/" 2>/dev/null || true
exit $status
