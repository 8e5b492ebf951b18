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

if [ -n "${DISPLAY:-}" ]; then
  exec "$here/scripts/with-wine.sh" --prefix "$here/build/wine/clock" /usr/lib/wine/wine64 "$exe"
fi

shots="$here/build/screenshots"
mkdir -p "$shots"
seconds="${LUMIDAL_RUN_SECONDS:-60}"

# Runs inside the virtual display: the clock in the background, a screenshot every 3 seconds.
run_and_capture() {
  /usr/lib/wine/wine64 "$exe" &
  local clock=$! n=0 start=$SECONDS
  trap 'kill $clock 2>/dev/null || true' EXIT
  echo "The clock runs on a virtual display; screenshots go to $shots"
  while kill -0 $clock 2>/dev/null; do
    sleep 3
    n=$((n + 1))
    local file
    file=$(printf '%s/clock-%03d.png' "$shots" "$n")
    import -window root "$file" && echo "$file"
    if [ "$seconds" -gt 0 ] && [ $((SECONDS - start)) -ge "$seconds" ]; then break; fi
  done
}
export -f run_and_capture
export exe shots seconds
"$here/scripts/with-wine.sh" --prefix "$here/build/wine/clock" --desktop 3A6EA5 bash -c run_and_capture
