#!/usr/bin/env bash
# Runs a command with what Windows programs need under Wine: an X display (a private Xvfb when
# DISPLAY is unset), a private Wine prefix and one wineserver kept alive for the whole command,
# so that each program started inside does not pay for a wineserver start-up.
#
#   scripts/with-wine.sh [--fresh-prefix] [--prefix DIR] [--desktop RRGGBB] command args...
#
# The prefix defaults to build/wine/prefix. --fresh-prefix deletes it first. --desktop gives a
# virtual display (scripts/virtual-display.sh) a desktop window of that colour and a compositing
# manager, so that Wine shows layered windows with their translucency (without one it shows their
# alpha only as a shape); a display of your own is used as it is.
#
# The command finds Debian's wine64 loader in WINE64 (from LUMIDAL_WINE_DIR, /usr/lib/wine unless
# told), the one loader of 64-bit programs that every script names.
#
# 32-bit programs run through build/win32/wine32-loader, which the win32 build makes (it runs the 32-bit
# Wine loader under qemu-i386; cmake/Wine32Loader.cmake). When that folder is there, the prefix is
# initialised through its wine64: a new prefix then gets its 32-bit system (syswow64), and Wine's
# services of the session can start 32-bit programs too; 64-bit programs run as before.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
prefix="$here/build/wine/prefix"
fresh=0
desktop=""
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh-prefix) fresh=1; shift ;;
    --desktop) desktop="$2"; shift 2 ;;
    --prefix) prefix=$(realpath -m "$2"); shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--fresh-prefix] [--prefix DIR] [--desktop RRGGBB] command args..." >&2; exit 2; }

export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs in a new prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine_dir=${LUMIDAL_WINE_DIR:-/usr/lib/wine}
export WINE64="$wine_dir/wine64"
wine64=$WINE64
[ -x "$here/build/win32/wine32-loader/lib/wine/wine64" ] && wine64="$here/build/win32/wine32-loader/lib/wine/wine64"

# shellcheck source=virtual-display.sh
source "$here/scripts/virtual-display.sh"
cleanup() {
  "$wine_dir/wineserver" -k >/dev/null 2>&1 || true
  stopVirtualDisplay
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  display=()
  # The desktop: a window of the screen's size and colour at the bottom, which the compositing
  # manager shows (it paints the root window grey).
  [ -z "$desktop" ] || display=(--desktop-window "$desktop" --compositor xcompmgr)
  startVirtualDisplay "${display[@]}" || { echo "with-wine: no virtual display" >&2; exit 1; }
fi

if [ "$fresh" = 1 ]; then rm -rf "$WINEPREFIX"; fi
mkdir -p "$WINEPREFIX"
"$wine_dir/wineserver" -p
# Wine's background services start with the first program of a session and live as long as the
# wineserver; started here with their output discarded, they cannot hold the command's output
# open (a test runner would otherwise wait for them). On a new prefix this also initialises it.
"$wine64" wineboot >/dev/null 2>&1

"$@"
