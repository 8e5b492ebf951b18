#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
#
#   scripts/install-deps.sh          everything make test needs
#   scripts/install-deps.sh --run    only what building and running the native clock needs (make run),
#                                    and, without a display, the virtual display's packages
#
# The 32-bit Windows programs run under Debian's 32-bit Wine (wine32:i386), which needs the i386
# architecture added to dpkg; this machine's kernel cannot execute 32-bit code, so the 32-bit
# loader runs under qemu-i386 (qemu-user), with a small library of ours preloaded into it (built
# with gcc -m32, hence gcc-multilib). See cmake/Wine32Loader.cmake.
set -euo pipefail

# The native clock: its compiler and build tools, the text engine, the PNG reader of the build's
# form compiler, ICU for the build's time zone table and cctz for the zones' rules, GTK 3 with the
# X11 and layer-shell libraries it links, and the dial's font.
run=(
  cmake ninja-build g++ pkg-config
  libfreetype-dev libfontconfig-dev libpng-dev libicu-dev libcctz-dev
  libgtk-3-dev libxss-dev libgtk-layer-shell-dev
  fonts-liberation2
)
# A virtual display with a window manager and a compositing manager, and its screenshots; Xfce's
# window manager where make run is asked for it (LUMIDAL_RUN_WM=xfwm4) and for the tests.
display=(xvfb xauth x11-utils x11-xserver-utils openbox xcompmgr imagemagick)
xfce=(xfwm4 dbus-x11)
# Everything else the tests use: the Windows toolchain and Wine, the fuzzers, the benchmarks, the
# desktops the native clock is tried on (X11 window managers and Wayland compositors), the
# packaging tools.
test=(
  clang libclang-rt-14-dev clang-format
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine64 xdotool icoutils libcairo2-dev googletest libgtest-dev libbenchmark-dev
  x11-apps xsettingsd wmctrl
  mutter kwin-x11 xfdesktop4 sway swaybg xwayland grim kwin-wayland dbus libwayland-dev libglib2.0-bin
  qemu-user gcc-multilib wine32:i386
  nsis procps lintian desktop-file-utils appstream
)

case "${1:-}" in
  "") packages=("${run[@]}" "${display[@]}" "${xfce[@]}" "${test[@]}") ;;
  --run)
    packages=("${run[@]}")
    [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || packages+=("${display[@]}")
    [ "${LUMIDAL_RUN_WM:-}" != xfwm4 ] || packages+=("${xfce[@]}") ;;
  *) echo "usage: $0 [--run]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
