#!/usr/bin/env bash
# The native clock beside two other desktop clocks on one virtual display with a window manager
# (openbox) and a compositing manager (xcompmgr), started by scripts/virtual-display.sh: xclock
# drawing with Render and updating every second (`xclock -render -update 1`), and oclock. Each
# runs for SECONDS (60 unless told) after a settling time of 5 s; the script prints each one's CPU
# time in that span, its CPU time to start, and its resident memory at the end.
#
#   bench/desktop-clocks.sh [LUMIDAL] [SECONDS]
#
# LUMIDAL defaults to build/native/app/lumidal; it runs with a configuration folder of its own
# (under build/bench-clocks/), so that it starts at the top right, fading in, with the glass.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$here/build/native/app/lumidal}")
seconds=${2:-60}
settle=5
work="$here/build/bench-clocks"
for tool in xclock oclock; do
  command -v "$tool" >/dev/null || { echo "desktop-clocks: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "desktop-clocks: $program is missing; build the native preset first" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config" DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1

# shellcheck source=../scripts/virtual-display.sh
source "$here/scripts/virtual-display.sh"
trap stopVirtualDisplay EXIT
# The desktop's grey is the one a compositing manager paints without a root image.
startVirtualDisplay --logs "$work" --desktop 808080 --wm openbox --compositor xcompmgr || exit 1

# The clocks, stopped with the display; each one's output goes to WORK/NAME.log.
names=(lumidal "xclock -render -update 1" oclock)
startOnDisplay lumidal "$program"
clockPids=("$startedPid")
startOnDisplay xclock xclock -render -update 1 -geometry 196x196+0+0
clockPids+=("$startedPid")
startOnDisplay oclock oclock -geometry 196x196+300+0
clockPids+=("$startedPid")

# cpuTicks PID: user and system time so far, in clock ticks.
cpuTicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
tick=$(getconf CLK_TCK)
sleep "$settle"
before=()
for pid in "${clockPids[@]}"; do before+=("$(cpuTicks "$pid")"); done
sleep "$seconds"
printf '%-26s %14s %12s %10s %10s\n' clock "CPU in ${seconds} s" "CPU to start" "RSS" "peak RSS"
for i in "${!clockPids[@]}"; do
  pid=${clockPids[$i]}
  kill -0 "$pid" 2>/dev/null ||
    { echo "desktop-clocks: ${names[$i]} ended early (see ${names[$i]%% *}.log in $work)" >&2; exit 1; }
  ticks=$(($(cpuTicks "$pid") - before[i]))
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
  printf '%-26s %11d ms %9d ms %7d kB %7d kB\n' "${names[$i]}" $((ticks * 1000 / tick)) \
    $((before[i] * 1000 / tick)) "$rss" "$peak"
done
