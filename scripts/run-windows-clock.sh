#!/usr/bin/env bash
# Starts the Windows program (build/win64/app/lumidal.exe) under wine64, with its own Wine prefix
# (build/wine/clock), so that its settings last from one run to the next.
#
# On a display (DISPLAY set) the clock runs until you choose "Close" from its menu; once its window
# shows, one line says how to move it, open its menu and close it. Without one,
# it runs on a virtual display for LUMIDAL_RUN_SECONDS seconds (default 60; 0 runs until
# interrupted) and saves a screenshot of the display every few seconds into build/screenshots/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
exe="$here/build/win64/app/lumidal.exe"
[ -f "$exe" ] || { echo "run-windows-clock: $exe is missing; build the win64 preset first" >&2; exit 1; }
export exe here

# announce_when_shown PID: once Wine shows the clock's window (titled "Lumidal", of the process
# PID), one line says how to handle it. A new prefix takes Wine several seconds to make first.
announce_when_shown() {
  command -v xwininfo >/dev/null && command -v xprop >/dev/null || return 0
  local id
  for _ in $(seq 600); do
    kill -0 "$1" 2>/dev/null || return 0
    for id in $(xwininfo -root -tree 2>/dev/null | awk '/ "Lumidal": / { print $1 }'); do
      if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q " = $1\$" &&
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        echo "The clock is on your desktop: drag it with the left button, right-click it for its menu," \
          "choose Close there to end it."
        return 0
      fi
    done
    sleep 0.1
  done
}
export -f announce_when_shown

if [ -n "${DISPLAY:-}" ]; then
  # Wine takes the shell's place and its process id, which its window bears.
  exec "$here/scripts/with-wine.sh" --prefix "$here/build/wine/clock" \
    bash -c 'announce_when_shown $$ & exec "$WINE64" "$exe"'
fi

# Runs inside the virtual display: the clock in the background, and its screenshots.
run_and_capture() {
  source "$here/scripts/virtual-display.sh"
  "$WINE64" "$exe" &
  local clock=$!
  trap 'kill $clock 2>/dev/null || true' EXIT
  echo "The clock runs on a virtual display; screenshots go to $here/build/screenshots"
  captureWhileRuns "$clock" "$here/build/screenshots" "${LUMIDAL_RUN_SECONDS:-60}"
}
export -f run_and_capture
"$here/scripts/with-wine.sh" --prefix "$here/build/wine/clock" --desktop 3A6EA5 bash -c run_and_capture
