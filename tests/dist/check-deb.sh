#!/usr/bin/env bash
# The Debian package of the native clock: its fields and files, its icons at their sizes, its
# desktop entry and AppStream metadata as their validators see them, lintian with no error, and,
# where the machine allows it (run as root, dpkg free, no lumidal package installed already), the
# package installed and removed again.
#
#   tests/dist/check-deb.sh PACKAGE.deb VERSION WORK_DIR
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 PACKAGE.deb VERSION WORK_DIR" >&2; exit 2; }
deb=$1 version=$2 work=$3
id=com.quorvane.Lumidal
fail() { echo "FAIL: $*" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lumidal ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
for library in libgtk-3-0 libgtk-layer-shell0 libwayland-client0 libcairo2 libglib2.0-0 libfreetype6 libfontconfig1 libx11-6 \
  libxext6 libxss1 libcctz2 libc6 libstdc++6; do
  # Each entry is "name" or "name (>= version)", entries joined by ", ".
  [[ ", $depends," == *", $library,"* || ", $depends," == *", $library ("* ]] ||
    fail "Depends lacks $library: $depends"
done
echo "fields: lumidal $version $(field Architecture); Depends: $depends"

# Every file, with its mode and owner.
expectedFiles=(
  "-rwxr-xr-x root/root ./usr/bin/lumidal"
  "-rw-r--r-- root/root ./usr/share/applications/$id.desktop"
  "-rw-r--r-- root/root ./usr/share/doc/lumidal/changelog.gz"
  "-rw-r--r-- root/root ./usr/share/doc/lumidal/copyright"
)
for size in 16 24 32 48 64 128; do
  expectedFiles+=("-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x$size/apps/$id.png")
done
expectedFiles+=(
  "-rw-r--r-- root/root ./usr/share/man/man1/lumidal.1.gz"
  "-rw-r--r-- root/root ./usr/share/metainfo/$id.metainfo.xml"
)
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | LC_ALL=C sort)
expected=$(printf '%s\n' "${expectedFiles[@]}" | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "the package holds:"$'\n'"$files"$'\n'"expected:"$'\n'"$expected"
echo "files: ${#expectedFiles[@]}, as expected"

rm -rf "$work"
mkdir -p "$work"
dpkg-deb -x "$deb" "$work/root"
for size in 16 24 32 48 64 128; do
  seen=$(identify -format '%wx%h %[channels]' "$work/root/usr/share/icons/hicolor/${size}x$size/apps/$id.png")
  [ "$seen" = "${size}x$size srgba" ] || fail "the ${size} pixel icon is $seen"
done
echo "icons: 16 to 128 pixels, RGBA"
desktop-file-validate "$work/root/usr/share/applications/$id.desktop" || fail "desktop-file-validate rejects the entry"
appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli rejects the metadata"
grep -qx "Exec=lumidal" "$work/root/usr/share/applications/$id.desktop" || fail "the entry does not start lumidal"

# lintian as a user would run it; its errors fail the test, its warnings are printed.
lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$work/lintian.txt"
echo "lintian: no error ($(grep -c '^W:' "$work/lintian.txt" || true) warnings)"

if [ "$(id -u)" -ne 0 ] || dpkg-query -W -f='${Status}' lumidal 2>/dev/null | grep -q installed ||
   ! flock -n /var/lib/dpkg/lock-frontend true 2>/dev/null; then
  echo "install and removal skipped: not root, dpkg busy, or a lumidal package is installed already"
  exit 0
fi
# dpkg -i: the dependencies are those of the build, installed already.
dpkg -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "dpkg -i failed"; }
trap 'dpkg --purge lumidal >/dev/null 2>&1 || true' EXIT
[ -x /usr/bin/lumidal ] || fail "no /usr/bin/lumidal after installing"
# Without a display the installed program starts, finds every library, and says so.
message=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/lumidal 2>&1 || true)
[[ $message == *"cannot open the X display"* ]] || fail "the installed program says: $message"
echo "installed: /usr/bin/lumidal runs ($message)"
dpkg --purge lumidal >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "dpkg --purge failed"; }
trap - EXIT
left=$(for f in "${expectedFiles[@]}"; do path=${f##* .}; [ ! -e "$path" ] || echo "$path"; done)
[ -z "$left" ] || fail "left after removal: $left"
! dpkg-query -W lumidal >/dev/null 2>&1 || fail "dpkg still knows lumidal after --purge"
echo "removed: no file of the package left"
