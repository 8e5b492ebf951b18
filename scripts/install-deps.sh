#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need, when any is missing, with
# apt-get (as root, or through sudo).
#
#   scripts/install-deps.sh          everything make test needs
#   scripts/install-deps.sh --run    only what building and running the native clock needs (make run),
#                                    and, without a display, the virtual display's packages
#   scripts/install-deps.sh --tools  what the scripts that make the README's pictures and the
#                                    benchmarks use besides (xdotool, the X clocks beside ours)
#
# The 32-bit Windows programs run under Debian's 32-bit Wine (wine32:i386), which needs the i386
# architecture added to dpkg; where the kernel cannot execute 32-bit code, the 32-bit loader runs
# under qemu-i386 (qemu-user), with a small library of ours preloaded into it (built with gcc -m32,
# hence gcc-multilib). See cmake/Wine32Loader.cmake. Its X11 driver takes the display's modes and
# monitors from RandR only with the i386 libXrandr (libxrandr2:i386), which a 32-bit Windows program
# needs to change the display's mode.
set -euo pipefail

# The native clock: its compiler and build tools, the text engine, the PNG reader of the build's
# form compiler, ICU for the build's time zone table and cctz for the zones' rules, GTK 3 with the
# X11 and layer-shell libraries it links, and the dial's font (Liberation Sans, Arial's metrics),
# which is also the sans-serif font GTK's menus take on a system that has no other.
run=(
  cmake ninja-build g++ pkg-config
  libfreetype-dev libfontconfig-dev libpng-dev libicu-dev libcctz-dev
  libgtk-3-dev libxss-dev libxrandr-dev libgtk-layer-shell-dev
  fonts-liberation2
)
# A virtual display with a window manager and a compositing manager, and its screenshots
# (scripts/virtual-display.sh); Xfce's window manager where make run is asked for it
# (LUMIDAL_RUN_WM=xfwm4).
display=(xvfb xauth x11-utils x11-xserver-utils openbox xcompmgr imagemagick)
xfce=(xfwm4 dbus-x11)
# Everything else the tests use: the layout check, the fuzzers, the unit tests' libraries, the
# Windows toolchain and Wine for both architectures, the end-to-end suites (pytest with python-xlib,
# numpy and Pillow) and the desktops they run the native clock on (X11 window managers with their
# desktop windows and an XSETTINGS manager; Wayland compositors with XWayland, screenshots and a
# session bus), the packaging tools and the package checkers.
test=(
  clang libclang-rt-14-dev clang-format
  googletest libgtest-dev libbenchmark-dev libcairo2-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine64 qemu-user gcc-multilib wine32:i386 libxrandr2:i386
  python3 python3-pytest python3-pytest-timeout python3-xlib python3-numpy python3-pil
  xsettingsd mutter kwin-x11 xfdesktop4
  sway swaybg xwayland grim kwin-wayland dbus libwayland-dev libglib2.0-bin
  nsis procps lintian desktop-file-utils appstream
)
# The desktop shells the clock is tried on (tests/e2e/harness/shells.py, and in Wayland sessions
# harness/wayland.py): KDE Plasma (on Wayland through Qt's Wayland platform), GNOME with and without
# its desktop icons (its default wallpaper is WebP), Xfce's panel, LXDE, LXQt, MATE (marco needs the
# settings daemon's schemas) and Cinnamon, with dconf for the settings they keep.
desktops=(
  plasma-desktop qtwayland5 gnome-shell gnome-shell-extension-desktop-icons-ng webp-pixbuf-loader
  xfce4-panel pcmanfm lxpanel lxde-common pcmanfm-qt lxqt-panel
  marco caja mate-panel mate-settings-daemon-common cinnamon nemo dconf-service
)
# The README's pictures and the benchmarks (scripts/desktop-screenshots.sh, readme-screenshots.sh,
# bench/desktop-clocks.sh): xdotool, and xclock, oclock and xlogo.
tools=(xdotool x11-apps)

case "${1:-}" in
  "") packages=("${run[@]}" "${display[@]}" "${xfce[@]}" "${test[@]}" "${desktops[@]}") ;;
  --run)
    packages=("${run[@]}")
    [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || packages+=("${display[@]}")
    [ "${LUMIDAL_RUN_WM:-}" != xfwm4 ] || packages+=("${xfce[@]}") ;;
  --tools) packages=("${tools[@]}") ;;
  *) echo "usage: $0 [--run | --tools]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: these Debian packages are missing, and installing them needs root: run this as root" \
         "(or install sudo): ${missing[*]}" >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
