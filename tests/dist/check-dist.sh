#!/usr/bin/env bash
# The files of build/native/dist as `make dist` leaves them: SHA256SUMS names the installer, both
# archives and the Debian package (tests/dist/check-deb.sh looks into it) and their sums hold; each archive unpacks to one folder with the program of its build
# and the read-me of its version, in Windows line ends.
#
#   tests/dist/check-dist.sh DIST_DIR VERSION WIN32_PROGRAM WIN64_PROGRAM
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: $0 DIST_DIR VERSION WIN32_PROGRAM WIN64_PROGRAM" >&2; exit 2; }
dist=$1 version=$2
declare -A program=([32]=$3 [64]=$4)
fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$dist"
listed=$(awk '{ print $2 }' SHA256SUMS | LC_ALL=C sort | tr '\n' ' ')
expected="lumidal-$version-setup.exe lumidal-$version-win32.zip lumidal-$version-win64.zip"
expected+=" lumidal_${version}_$(dpkg --print-architecture).deb "
[ "$listed" = "$expected" ] || fail "SHA256SUMS lists '$listed', expected '$expected'"
sha256sum --quiet -c SHA256SUMS || fail "a sum in SHA256SUMS does not match its file"
echo "SHA256SUMS: $listed- all match"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
for bits in 32 64; do
  name="lumidal-$version-win$bits"
  entries=$(cmake -E tar tf "$name.zip" | sort | tr '\n' ' ')
  [ "$entries" = "$name/README.txt $name/lumidal.exe " ] || fail "$name.zip holds: $entries"
  (cd "$unpacked" && cmake -E tar xf "$dist/$name.zip")
  cmp -s "$unpacked/$name/lumidal.exe" "${program[$bits]}" || fail "$name.zip: lumidal.exe is not ${program[$bits]}"
  readme="$unpacked/$name/README.txt"
  title="Quorvane Desktop Clock $version ($bits-bit Windows)"$'\r'
  [ "$(head -n 1 "$readme")" = "$title" ] || fail "$name.zip: README.txt begins with: $(head -n 1 "$readme")"
  bare=$(grep -c -v $'\r$' "$readme" || true)
  [ "$bare" -eq 0 ] || fail "$name.zip: $bare lines of README.txt do not end in CR LF"
  echo "$name.zip: $entries- the $bits-bit program and its read-me"
done
