#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
#
# The 32-bit Windows programs run under Debian's 32-bit Wine (wine32:i386), which needs the i386
# architecture added to dpkg; this machine's kernel cannot execute 32-bit code, so the 32-bit
# loader runs under qemu-i386 (qemu-user), with a small library of ours preloaded into it (built
# with gcc -m32, hence gcc-multilib). See cmake/Wine32Loader.cmake.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev clang-format
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine64 xvfb xauth x11-utils x11-xserver-utils xcompmgr xdotool imagemagick icoutils
  fonts-liberation2 libfreetype-dev libfontconfig-dev libpng-dev libcairo2-dev
  googletest libgtest-dev libbenchmark-dev
  libgtk-3-dev libxss-dev openbox x11-apps xsettingsd xfwm4 wmctrl dbus-x11
  qemu-user gcc-multilib wine32:i386
  nsis procps lintian desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
