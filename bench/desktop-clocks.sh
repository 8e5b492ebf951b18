#!/usr/bin/env bash
# The native clock beside two other desktop clocks, each alone on the same virtual display with a
# window manager (openbox) and a compositing manager (xcompmgr), started by
# scripts/virtual-display.sh, for the same span: xclock drawing with Render and updating every
# second (`xclock -render -update 1`; the X server draws its hands) and oclock. The native clock
# runs three times: shown on the desktop, as it starts the first time; as four clocks of one
# program side by side, three of them in other time zones; and minimised (an ordinary window: a
# window manager minimises no window of the desktop's).
#
#   bench/desktop-clocks.sh [LUMIDAL] [SECONDS] [ROUNDS]
#
# For each clock, after a settling time of 8 s (the native clock's start and intro), over SECONDS
# (60 unless told) it prints per minute: the clock's processor time, the X server's and the
# compositing manager's in the same span, their sum (the whole desktop's cost of that clock: xclock
# has the server draw), the clock's wakeups (voluntary context switches of all its threads), and
# its resident and proportional memory (Rss, Pss of /proc/PID/smaps_rollup) at the end. Processor
# times come from /proc/PID/schedstat, in nanoseconds.
#
# With ROUNDS (1 unless told) above 1, the native clock shown, its four clocks and xclock run in turn
# ROUNDS times (the minimised clock and oclock in the first round only), and the median of each
# figure over the rounds follows, per clock: alternating, so that a change in the machine's load
# falls on all of them.
#
# LUMIDAL defaults to build/native/app/lumidal; it runs with a configuration folder of its own
# (under build/bench-clocks/), so that it starts at the top right, fading in, with the glass.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$here/build/native/app/lumidal}")
seconds=${2:-60}
rounds=${3:-1}
settle=8
work="$here/build/bench-clocks"
for tool in xclock oclock xdotool; do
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
# No screen saver: after ten minutes X would start its own, and the clocks would sleep under it.
xset s off
server=$(displayPid Xvfb)
compositor=$(displayPid compositor)

# threadCounts PID: a line per thread: its id, processor time so far (ns) and voluntary context
# switches so far.
threadCounts() {
  local task ns
  for task in /proc/"$1"/task/*; do
    read -r ns _ <"$task/schedstat" 2>/dev/null || continue
    echo "${task##*/} $ns $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2>/dev/null || echo 0)"
  done
}
# spent BEFORE AFTER: "MS WAKEUPS" between two readings of threadCounts, thread by thread: a thread
# that has ended since is left out, one that has begun counts from nothing.
spent() {
  awk 'FNR == NR { ns[$1] = $2; sw[$1] = $3; next }
       { t += $2 - ns[$1]; w += $3 - sw[$1] } END { printf "%d %d\n", t / 1000000, w }' "$1" "$2"
}
memory() { awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { printf "%7d kB %7d kB", r, p }' "/proc/$1/smaps_rollup"; }
perMinute() { echo $(($1 * 60 / seconds)); }

printf '%-28s %10s %10s %10s %10s %12s %10s %10s\n' "clock (per minute)" CPU "X server" compositor desktop \
  wakeups RSS PSS
# run NAME [--minimised] COMMAND...: the clock alone, measured, then stopped.
run() {
  local name=$1 minimise=0 pid c w x m cpu xs comp
  shift
  if [ "$1" = --minimised ]; then minimise=1; shift; fi
  startOnDisplay "$name" "$@"
  pid=$startedPid
  sleep "$settle"
  if [ $minimise = 1 ]; then
    xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 | xargs -r xdotool windowminimize
    sleep 2
  fi
  kill -0 "$pid" 2>/dev/null || { echo "desktop-clocks: $name ended early (see $work/$name.log)" >&2; exit 1; }
  threadCounts "$pid" >"$work/before"
  threadCounts "$server" >"$work/server-before"
  threadCounts "$compositor" >"$work/compositor-before"
  sleep "$seconds"
  threadCounts "$pid" >"$work/after"
  threadCounts "$server" >"$work/server-after"
  threadCounts "$compositor" >"$work/compositor-after"
  read -r c w < <(spent "$work/before" "$work/after")
  read -r x _ < <(spent "$work/server-before" "$work/server-after")
  read -r m _ < <(spent "$work/compositor-before" "$work/compositor-after")
  cpu=$(perMinute "$c") xs=$(perMinute "$x") comp=$(perMinute "$m")
  printf '%-28s %7d ms %7d ms %7d ms %7d ms %12d %s\n' "$name" "$cpu" "$xs" "$comp" $((cpu + xs + comp)) \
    "$(perMinute "$w")" "$(memory "$pid")" | tee -a "$work/rounds"
  stopOnDisplay "$name"
}
for ((round = 1; round <= rounds; round++)); do
  rm -rf "$XDG_CONFIG_HOME/lumidal"
  run lumidal "$program"
  # Four clocks along the top edge from the top right corner, where the first clock starts.
  mkdir -p "$XDG_CONFIG_HOME/lumidal"
  printf '[Settings]\nPosLeft=1084\nPosTop=0\n' >"$XDG_CONFIG_HOME/lumidal/settings.ini"
  printf '[Clock%d]\nPosLeft=%d\nPosTop=0\nTimeZone=%s\n' 2 888 Asia/Tokyo 3 692 Europe/Berlin 4 496 America/New_York \
    >>"$XDG_CONFIG_HOME/lumidal/settings.ini"
  run "lumidal, four clocks" "$program"
  if [ "$round" = 1 ]; then
    # An ordinary window for the minimised run: the window manager minimises no window of the
    # desktop's, which a clock on the desktop is.
    mkdir -p "$XDG_CONFIG_HOME/lumidal"
    printf '[Settings]\nOnDesktop=0\nStayOnTop=0\n' >"$XDG_CONFIG_HOME/lumidal/settings.ini"
    run "lumidal, minimised" --minimised "$program"
  fi
  run "xclock -render -update 1" xclock -render -update 1 -geometry 196x196+0+0
  [ "$round" != 1 ] || run oclock oclock -geometry 196x196+300+0
done
[ "$rounds" -gt 1 ] || exit 0
# The median of each figure, clock by clock: the lines of the rounds, the name in the first 28
# columns and the figures after it.
echo "median of $rounds rounds:"
for name in lumidal "lumidal, four clocks" "xclock -render -update 1"; do
  grep -F "$(printf '%-28s' "$name")" "$work/rounds" | cut -c29- |
    awk -v name="$name" '{ for (i = 1; i <= NF; i++) v[i, NR] = $i; n = NR; f = NF }
      END {
        printf "%-28s", name
        for (i = 1; i <= f; i++) {
          if (v[i, n] ~ /^(ms|kB)$/) { printf " %s", v[i, n]; continue }
          for (r = 1; r <= n; r++) c[r] = v[i, r] + 0
          for (r = 1; r <= n; r++) for (q = r + 1; q <= n; q++) if (c[q] < c[r]) { t = c[r]; c[r] = c[q]; c[q] = t }
          printf " %10d", (n % 2 ? c[(n + 1) / 2] : (c[n / 2] + c[n / 2 + 1]) / 2)
        }
        printf "\n"
      }'
done
