#!/usr/bin/env bash
# The native clock beside the floor and two other desktop clocks, each alone on the same virtual
# display with a window manager (openbox) and a compositing manager (xcompmgr), started by
# scripts/virtual-display.sh, for the same span. The floor (bench/FloorClock.cpp) is the least a
# clock of this kind can cost: an Xlib window of 196 x 196 pixels with their alpha that puts a
# changed square on itself once a second and sleeps. Beside it xclock drawing with Render and
# updating every second (`xclock -render -update 1`; the X server draws its hands) and oclock. The
# native clock runs four times: shown on the desktop, as it starts the first time; as four clocks
# of one program side by side, three of them in other time zones; as twelve clocks of one program
# in two rows; and minimised (an ordinary window: a window manager minimises no window of the
# desktop's).
#
#   bench/desktop-clocks.sh [LUMIDAL] [SECONDS] [ROUNDS]
#
# For each clock, after a settling time of 8 s (the native clock's start and intro), over SECONDS
# (60 unless told) it prints per minute: the clock's processor time, the X server's, the compositing
# manager's and the window manager's in the same span, their sum (the whole desktop's cost of that
# clock: xclock has the server draw), the clock's wakeups (voluntary context switches of all its
# threads), and its resident and proportional memory (Rss, Pss of /proc/PID/smaps_rollup) at the
# end. Processor times come from /proc/PID/schedstat, in nanoseconds.
#
# With ROUNDS (1 unless told) above 1, the floor, the native clock shown, its four and its twelve
# clocks and xclock run in turn ROUNDS times (the minimised clock and oclock in the first round
# only), and the median of each figure over the rounds follows, per clock: alternating, so that a
# change in the machine's load falls on all of them. Last come the aims, as ratios of the figures
# of this one run (the medians), each said met or not: one clock's whole cost at most 1.4 times the
# floor's, twelve clocks' at most 4 times one clock's, twelve clocks' wakeups at most 62 a minute
# (one wakeup for all of them each second), one clock's resident memory at most 24 MiB. A
# benchmark: nothing fails on its figures.
#
# LUMIDAL defaults to build/native/app/lumidal, the floor to build/native/bench/floor_clock (or
# the program FLOOR names); the clock runs with a configuration folder of its own (under
# build/bench-clocks/), so that it starts at the top right, fading in, with the glass.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$here/build/native/app/lumidal}")
floor=$(realpath "${FLOOR:-$here/build/native/bench/floor_clock}")
seconds=${2:-60}
rounds=${3:-1}
settle=8
work="$here/build/bench-clocks"
for tool in xclock oclock xdotool; do
  command -v "$tool" >/dev/null || { echo "desktop-clocks: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
for built in "$program" "$floor"; do
  [ -x "$built" ] || { echo "desktop-clocks: $built is missing; build the native preset first" >&2; exit 1; }
done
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
manager=$(displayPid openbox)

# threadCounts PID: a line per thread: its id, processor time so far (ns) and voluntary context
# switches so far.
threadCounts() {
  local task ns
  for task in /proc/"$1"/task/*; do
    read -r ns _ <"$task/schedstat" 2>/dev/null || continue
    echo "${task##*/} $ns $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2>/dev/null || echo 0)"
  done
}
# spent BEFORE AFTER: "MICROSECONDS WAKEUPS" between two readings of threadCounts, thread by thread: a thread
# that has ended since is left out, one that has begun counts from nothing.
spent() {
  awk 'FNR == NR { ns[$1] = $2; sw[$1] = $3; next }
       { t += $2 - ns[$1]; w += $3 - sw[$1] } END { printf "%d %d\n", t / 1000, w }' "$1" "$2"
}
memory() { awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { printf "%7d kB %7d kB", r, p }' "/proc/$1/smaps_rollup"; }
perMinute() { echo $((($1 * 60 + seconds / 2) / seconds)); }
# milliseconds MICROSECONDS: the processor time per minute in milliseconds, rounded.
milliseconds() { echo $((($1 * 60 / seconds + 500) / 1000)); }

printf '%-28s %10s %10s %10s %10s %10s %12s %10s %10s\n' "clock (per minute)" CPU "X server" compositor \
  "window m." desktop wakeups RSS PSS
# run NAME [--minimised] COMMAND...: the clock alone, measured, then stopped.
run() {
  local name=$1 minimise=0 pid c w x m o cpu xs comp wm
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
  threadCounts "$manager" >"$work/manager-before"
  sleep "$seconds"
  threadCounts "$pid" >"$work/after"
  threadCounts "$server" >"$work/server-after"
  threadCounts "$compositor" >"$work/compositor-after"
  threadCounts "$manager" >"$work/manager-after"
  read -r c w < <(spent "$work/before" "$work/after")
  read -r x _ < <(spent "$work/server-before" "$work/server-after")
  read -r m _ < <(spent "$work/compositor-before" "$work/compositor-after")
  read -r o _ < <(spent "$work/manager-before" "$work/manager-after")
  cpu=$(milliseconds "$c") xs=$(milliseconds "$x") comp=$(milliseconds "$m") wm=$(milliseconds "$o")
  printf '%-28s %7d ms %7d ms %7d ms %7d ms %7d ms %12d %s\n' "$name" "$cpu" "$xs" "$comp" "$wm" \
    $((cpu + xs + comp + wm)) "$(perMinute "$w")" "$(memory "$pid")" | tee -a "$work/rounds"
  stopOnDisplay "$name"
}
# clockSettings PLACE...: a settings file of one clock at each place (LEFT,TOP), the first at the
# first place in the local time, each further one in the next of the zones below.
zones=(Asia/Tokyo Europe/Berlin America/New_York Asia/Kolkata Asia/Kathmandu Australia/Sydney Europe/London
  America/Los_Angeles America/Sao_Paulo Africa/Nairobi Asia/Shanghai)
clockSettings() {
  local n=1 place
  mkdir -p "$XDG_CONFIG_HOME/lumidal"
  for place in "$@"; do
    if [ $n = 1 ]; then
      printf '[Settings]\nPosLeft=%d\nPosTop=%d\n' "${place%,*}" "${place#*,}"
    else
      printf '[Clock%d]\nPosLeft=%d\nPosTop=%d\nTimeZone=%s\n' $n "${place%,*}" "${place#*,}" "${zones[n - 2]}"
    fi
    n=$((n + 1))
  done >"$XDG_CONFIG_HOME/lumidal/settings.ini"
}
for ((round = 1; round <= rounds; round++)); do
  # At the top right corner, where the clock starts the first time.
  run floor "$floor" --at 1084 0
  rm -rf "$XDG_CONFIG_HOME/lumidal"
  run lumidal "$program"
  # Four clocks along the top edge from the top right corner, where the first clock starts.
  rm -rf "$XDG_CONFIG_HOME/lumidal"
  clockSettings 1084,0 888,0 692,0 496,0
  run "lumidal, four clocks" "$program"
  # Twelve in two rows of six.
  rm -rf "$XDG_CONFIG_HOME/lumidal"
  clockSettings 1084,0 888,0 692,0 496,0 300,0 104,0 1084,196 888,196 692,196 496,196 300,196 104,196
  run "lumidal, twelve clocks" "$program"
  if [ "$round" = 1 ]; then
    # An ordinary window for the minimised run: the window manager minimises no window of the
    # desktop's, which a clock on the desktop is.
    rm -rf "$XDG_CONFIG_HOME/lumidal"
    mkdir -p "$XDG_CONFIG_HOME/lumidal"
    printf '[Settings]\nOnDesktop=0\nStayOnTop=0\n' >"$XDG_CONFIG_HOME/lumidal/settings.ini"
    run "lumidal, minimised" --minimised "$program"
  fi
  run "xclock -render -update 1" xclock -render -update 1 -geometry 196x196+0+0
  [ "$round" != 1 ] || run oclock oclock -geometry 196x196+300+0
done
# The median of each figure, clock by clock: the lines of the rounds, the name in the first 28
# columns and the figures after it.
for name in floor lumidal "lumidal, four clocks" "lumidal, twelve clocks" "xclock -render -update 1"; do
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
done >"$work/medians"
if [ "$rounds" -gt 1 ]; then
  echo "median of $rounds rounds:"
  cat "$work/medians"
fi
# The aims, from the figures above (the medians): a figure of a clock by its name and the number
# of its column after the name (1 CPU, 3 X server, 5 compositor, 7 window manager, 9 desktop, 11
# wakeups, 12 RSS).
awk 'function figure(name, column) { return v[name, column] + 0 }
     function aim(text, value, limit, unit) {
       printf "%-44s %8.2f%s  aim at most %s%s: %s\n", text, value, unit, limit, unit, value <= limit ? "met" : "not met"
     }
     { name = substr($0, 1, 28); sub(/ +$/, "", name); n = split(substr($0, 29), f, " ")
       for (i = 1; i <= n; i++) v[name, i] = f[i] }
     END {
       print "aims (ratios of this run):"
       floor = figure("floor", 9); one = figure("lumidal", 9); twelve = figure("lumidal, twelve clocks", 9)
       aim("one clock / floor, whole desktop", floor > 0 ? one / floor : 999, 1.4, " x")
       aim("twelve clocks / one clock, whole desktop", one > 0 ? twelve / one : 999, 4, " x")
       aim("twelve clocks, wakeups a minute", figure("lumidal, twelve clocks", 11), 62, "")
       aim("one clock, resident memory", figure("lumidal", 12) / 1024, 24, " MiB")
     }' "$work/medians"
