#!/usr/bin/env bash
# Starts the Windows program (build/win64/app/lumidal.exe) under wine64, with its own Wine prefix
# (build/wine/clock), so that its settings last from one run to the next.
#
# On a display (DISPLAY set) the clock runs until you choose "Close" from its menu. Without one,
# it runs on a virtual display for LUMIDAL_RUN_SECONDS seconds (default 60; 0 runs until
# interrupted) and saves a screenshot of the display every few seconds into build/screenshots/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
exe="$here/build/win64/app/lumidal.exe"
[ -f "$exe" ] || { echo "run-windows-clock: $exe is missing; build the win64 preset first" >&2; exit 1; }
export exe here

if [ -n "${DISPLAY:-}" ]; then
  exec "$here/scripts/with-wine.sh" --prefix "$here/build/wine/clock" bash -c 'exec "$WINE64" "$exe"'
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
