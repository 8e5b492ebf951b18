#!/usr/bin/env bash
# Captures the README's pictures of the native clock on the desktops of KDE Plasma (kwin_x11) and
# GNOME (mutter on X11), each on a virtual display with a wallpaper window of its shell's kind and an
# ordinary window beside the clock: the clock as it first starts, on the desktop; and three clocks
# of one program in three time zones under kwin_x11.
#   scripts/desktop-screenshots.sh   (after building the native preset)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/docs"
program="$here/build/native/app/lumidal"
wallpaper="$here/build/native/tests/e2e/test-window"
for file in "$program" "$wallpaper"; do
  [ -x "$file" ] || { echo "desktop-screenshots: $file is missing; build the native preset first" >&2; exit 1; }
done
# shellcheck source=virtual-display.sh
source "$here/scripts/virtual-display.sh"
work=$(mktemp -d)
clock=""
cleanup() {
  if [ -n "$clock" ]; then kill "$clock" 2>/dev/null || true; wait "$clock" 2>/dev/null || true; fi
  stopVirtualDisplay
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1 GDK_BACKEND=x11
unset WAYLAND_DISPLAY
mkdir -p "$out"

for wm in kwin mutter; do
  startVirtualDisplay --logs "$work/$wm" --wm "$wm" || exit 1
  startWallpaper "$wallpaper" 3A6EA5 || exit 1
  # An ordinary window over the clock's left side: the clock stays below it.
  startOnDisplay xlogo xlogo -geometry 240x180+960+110
  rm -rf "$XDG_CONFIG_HOME"
  "$program" >"$work/$wm/clock.log" 2>&1 &
  clock=$!
  sleep 8  # start, the fade-in and the colour steps
  import -window root -crop "420x340+860+0" +repage "$out/clock-$wm.png"
  echo "$out/clock-$wm.png"
  kill "$clock"
  wait "$clock" 2>/dev/null || true
  clock=""
  stopVirtualDisplay
done

# Three clocks side by side from the top right corner: the local time, Tokyo, New York.
startVirtualDisplay --logs "$work/zones" --wm kwin || exit 1
startWallpaper "$wallpaper" 3A6EA5 || exit 1
rm -rf "$XDG_CONFIG_HOME"
mkdir -p "$XDG_CONFIG_HOME/lumidal"
printf '[Settings]\nPosLeft=1084\nPosTop=0\n[Clock2]\nPosLeft=888\nPosTop=0\nTimeZone=Asia/Tokyo\n[Clock3]\nPosLeft=692\nPosTop=0\nTimeZone=America/New_York\n' \
  >"$XDG_CONFIG_HOME/lumidal/settings.ini"
xdotool mousemove 0 1023  # off the clocks, or one of them shows its date
"$program" >"$work/zones/clock.log" 2>&1 &
clock=$!
sleep 8
import -window root -crop "608x206+682+0" +repage "$out/clocks-three-zones-gtk.png"
echo "$out/clocks-three-zones-gtk.png"
