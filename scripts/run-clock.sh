#!/usr/bin/env bash
# Starts the native clock with its own configuration folder (build/run/config: settings.ini and the
# autostart entry), so that its settings last from one run to the next and the user's own stay
# untouched.
#
#   scripts/run-clock.sh [PROGRAM]     (make run's build, build/clock/app/lumidal, unless told)
#
# On a display (DISPLAY set) the clock runs until you choose "Close" from its menu or press
# Ctrl+C. Without one, it runs on a virtual display (scripts/virtual-display.sh) with a window
# manager and a compositing manager for LUMIDAL_RUN_SECONDS seconds (default 60; 0 runs until
# interrupted) and saves a screenshot of the display every few seconds into build/screenshots/.
# LUMIDAL_RUN_WM picks the window manager: openbox (the default, with xcompmgr) or xfwm4 (which
# composites itself).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath -m "${1:-$here/build/clock/app/lumidal}")
[ -x "$program" ] || { echo "run-clock: $program is missing; build it first (make run does)" >&2; exit 1; }
export XDG_CONFIG_HOME="$here/build/run/config"
mkdir -p "$XDG_CONFIG_HOME"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi

shots="$here/build/screenshots"
mkdir -p "$shots"
seconds="${LUMIDAL_RUN_SECONDS:-60}"
# shellcheck source=virtual-display.sh
source "$here/scripts/virtual-display.sh"
clock=""
cleanup() {
  if [ -n "$clock" ]; then kill "$clock" 2>/dev/null || true; wait "$clock" 2>/dev/null || true; fi
  stopVirtualDisplay
}
trap cleanup EXIT

# The desktop's grey is the one a compositing manager paints without a root image.
case "${LUMIDAL_RUN_WM:-openbox}" in
  openbox) desktop=(--wm openbox --compositor xcompmgr) ;;
  xfwm4) desktop=(--wm xfwm4) ;;
  *) echo "run-clock: LUMIDAL_RUN_WM is openbox or xfwm4" >&2; exit 2 ;;
esac
startVirtualDisplay --desktop 808080 "${desktop[@]}" || exit 1
export DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1

"$program" &
clock=$!
echo "The clock runs on the virtual display $DISPLAY; screenshots go to $shots"
captureWhileRuns "$clock" "$shots" "$seconds"
