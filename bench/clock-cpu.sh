#!/usr/bin/env bash
# The CPU a running program costs per minute under wine64: the clock (lumidal.exe), and beside it
# bare loops that push a 196-pixel layered window once a second and draw nothing (push_loop.exe,
# whole, and naming a 60 x 60 rectangle as the part that changed). Each runs alone on a virtual
# display of its own, with a Wine prefix of its own (build/wine/bench); after a warm-up (the
# clock's start and intro) its processor time, user and system, is read from /proc over SECONDS
# and given as milliseconds per minute. Wine's server and the X server are not counted.
#
#   bench/clock-cpu.sh [SECONDS] [ROUNDS]      (after building the win64 preset; 60 s, 1 round)
#
# LUMIDAL_EXE names another clock to measure (an older build, say) in place of the win64 preset's.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
rounds=${2:-1}
build="$here/build/win64"
clock=$(realpath "${LUMIDAL_EXE:-$build/app/lumidal.exe}")
for exe in "$clock" "$build/bench/push_loop.exe"; do
  [ -f "$exe" ] || { echo "clock-cpu: $exe is missing; build the win64 preset first" >&2; exit 1; }
done
export seconds rounds build clock

measure() {
  local ticks
  ticks=$(getconf CLK_TCK)
  # cpu PID: the process's user and system time so far, in clock ticks.
  cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
  run() {
    local name=$1 pid before after
    shift
    "$WINE64" "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 10
    before=$(cpu "$pid")
    sleep "$seconds"
    after=$(cpu "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$name: $(((after - before) * 1000 * 60 / ticks / seconds)) ms of CPU per minute"
  }
  for _ in $(seq "$rounds"); do
    run "lumidal.exe ($clock)" "$clock"
    run "push_loop.exe (whole pushes)" "$build/bench/push_loop.exe" 196
    run "push_loop.exe (60 x 60 named as changed)" "$build/bench/push_loop.exe" 196 --dirty 60
  done
}
export -f measure
env -u DISPLAY "$here/scripts/with-wine.sh" --prefix "$here/build/wine/bench" bash -c measure
