#!/usr/bin/env bash
# Starts the native clock (build/native/app/lumidal) with its own configuration folder
# (build/run/config: settings.ini and the autostart entry), so that its settings last from one run
# to the next and the user's own stay untouched.
#
# On a display (DISPLAY set) the clock runs until you choose "Close" from its menu or press
# Ctrl+C. Without one, it runs on a virtual display with a window manager (openbox) and a
# compositing manager (xcompmgr) for LUMIDAL_RUN_SECONDS seconds (default 60; 0 runs until
# interrupted) and saves a screenshot of the display every few seconds into build/screenshots/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
program="$here/build/native/app/lumidal"
[ -x "$program" ] || { echo "run-clock: $program is missing; build the native preset first" >&2; exit 1; }
export XDG_CONFIG_HOME="$here/build/run/config"
mkdir -p "$XDG_CONFIG_HOME"

if [ -n "${DISPLAY:-}" ]; then
  exec "$program"
fi

shots="$here/build/screenshots"
mkdir -p "$shots"
seconds="${LUMIDAL_RUN_SECONDS:-60}"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# A virtual display of our own: Xvfb picks a free display number and writes it to the file.
rm -f "$shots/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$shots/display" >/dev/null 2>&1 &
pids=($!)
for _ in $(seq 100); do [ -s "$shots/display" ] && break; sleep 0.1; done
[ -s "$shots/display" ] || { echo "run-clock: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$shots/display")"
export DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1
xsetroot -solid '#808080'
openbox --sm-disable >/dev/null 2>&1 &
pids=($! "${pids[@]}")
sleep 1
xcompmgr >/dev/null 2>&1 &
pids=($! "${pids[@]}")
sleep 1

"$program" &
clock=$!
pids=("$clock" "${pids[@]}")
echo "The clock runs on the virtual display $DISPLAY; screenshots go to $shots"
n=0 start=$SECONDS
while kill -0 "$clock" 2>/dev/null; do
  sleep 3
  n=$((n + 1))
  file=$(printf '%s/clock-%03d.png' "$shots" "$n")
  import -window root "$file" && echo "$file"
  if [ "$seconds" -gt 0 ] && [ $((SECONDS - start)) -ge "$seconds" ]; then break; fi
done
