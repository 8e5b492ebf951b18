#!/usr/bin/env bash
# Makes the Debian package of the native clock: the program in /usr/bin, its desktop entry, its
# icon in the hicolor sizes (drawn by icongen), its AppStream metadata, its manual page, and the
# copyright and changelog every package carries.
#
#   packaging/debian/make-deb.sh OUT.deb PROGRAM ICONGEN FACE.png GLASS.png VERSION WORK_DIR
#
# The dates in the changelog, the manual and the metadata are those of SOURCE_DATE_EPOCH, else of
# the last commit, so that the same sources give the same package.
set -euo pipefail

[ $# -eq 7 ] || { echo "usage: $0 OUT.deb PROGRAM ICONGEN FACE.png GLASS.png VERSION WORK_DIR" >&2; exit 2; }
out=$1 program=$2 icongen=$3 face=$4 glass=$5 version=$6 work=$7
here=$(cd "$(dirname "$0")" && pwd)
id=com.quorvane.Lumidal
iconSizes=(16 24 32 48 64 128)

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)}
releaseDate=$(date -u -d "@$epoch" +%Y-%m-%d)
changelogDate=$(LC_ALL=C date -u -R -d "@$epoch")

# fill TEMPLATE: the template with its @NAME@ fields filled.
fill() {
  sed -e "s/@PROJECT_VERSION@/$version/g" -e "s/@RELEASE_DATE@/$releaseDate/g" \
      -e "s/@CHANGELOG_DATE@/$changelogDate/g" "$1"
}

stage="$work/stage"
rm -rf "$stage"
umask 022
mkdir -p "$stage/DEBIAN"

install -D -m 755 "$program" "$stage/usr/bin/lumidal"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/usr/bin/lumidal"
install -D -m 644 "$here/$id.desktop" "$stage/usr/share/applications/$id.desktop"
for size in "${iconSizes[@]}"; do
  dir="$stage/usr/share/icons/hicolor/${size}x$size/apps"
  mkdir -p "$dir"
  "$icongen" --png "$size" "$face" "$glass" "$dir/$id.png"
  chmod 644 "$dir/$id.png"
done
mkdir -p "$stage/usr/share/metainfo" "$stage/usr/share/doc/lumidal" "$stage/usr/share/man/man1"
fill "$here/$id.metainfo.xml.in" >"$stage/usr/share/metainfo/$id.metainfo.xml"
install -m 644 "$here/copyright" "$stage/usr/share/doc/lumidal/copyright"
fill "$here/changelog.in" | gzip -9n >"$stage/usr/share/doc/lumidal/changelog.gz"
fill "$here/lumidal.1.in" | gzip -9n >"$stage/usr/share/man/man1/lumidal.1.gz"

# The libraries the program needs, as dpkg-shlibdeps finds them from the installed packages; it
# wants to run in a source tree, which a stub of one stands in for.
shlibs="$work/shlibs"
rm -rf "$shlibs"
mkdir -p "$shlibs/debian"
printf 'Source: lumidal\n\nPackage: lumidal\nArchitecture: any\n' >"$shlibs/debian/control"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "$stage/usr/bin/lumidal" | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/md5sums"
installedSize=$(du -s -k --apparent-size "$stage/usr" | cut -f1)
fill "$here/control.in" | sed -e "s/@ARCH@/$(dpkg --print-architecture)/" -e "s/@INSTALLED_SIZE@/$installedSize/" \
  -e "s/@DEPENDS@/$depends/" >"$stage/DEBIAN/control"

mkdir -p "$(dirname "$out")"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$out" >/dev/null
echo "make-deb: $out"
