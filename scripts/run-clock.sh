#!/usr/bin/env bash
# Starts the native clock with its own configuration folder (build/run/config: settings.ini and the
# autostart entry), so that its settings last from one run to the next and the user's own stay
# untouched.
#
#   scripts/run-clock.sh [PROGRAM]     (make run's build, build/clock/app/lumidal, unless told)
#
# On a display (DISPLAY or WAYLAND_DISPLAY set) the clock runs until you choose "Close" from its
# menu or press Ctrl+C; once it shows, one line says how to move it, open its menu and close it.
# Without one, it runs on a virtual display (scripts/virtual-display.sh) with a window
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

# What make run tells once the clock shows, in one line.
hint="The clock is on your desktop: drag it with the left button, right-click it for its menu, choose Close there to end it."

# clockWindowShown PID: a viewable X11 window of the process (its _NET_WM_PID) bears the clock's
# title, "Lumidal".
clockWindowShown() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/ "Lumidal": / { print $1 }'); do
    xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q " = $1\$" &&
      xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}

# announceWhenShown PID: prints the hint once the clock's window shows on the X display (waiting up
# to 10 s, then printing it while the program runs). In a Wayland session the clock may be a
# layer-shell surface, which no X tool sees, and make run installs xwininfo (x11-utils) only for its
# virtual display: without either, the hint comes once the program has run for 2 s. A second start,
# which hands over to the running clock and ends, prints nothing.
announceWhenShown() {
  local pid=$1
  if [ -n "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xwininfo >/dev/null &&
    command -v xprop >/dev/null; then
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || return 0
      if clockWindowShown "$pid"; then echo "$hint"; return 0; fi
      sleep 0.1
    done
  else
    sleep 2
  fi
  if kill -0 "$pid" 2>/dev/null; then echo "$hint"; fi
}

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The clock takes this process's place (and its id), in the foreground as before, so that Ctrl+C
  # reaches it; the hint is watched for beside it.
  announceWhenShown $$ &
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
