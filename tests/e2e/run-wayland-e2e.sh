#!/usr/bin/env bash
# The native clock tried end to end in Wayland sessions: build/native/app/lumidal in headless
# sessions of sway and KWin, which offer layer-shell (the clock is a surface of their layers), and of
# mutter, which does not (the clock is an X11 window through XWayland); each session runs as a user
# of the test's own (scripts/wayland-session.sh). Driven with a pointer device of the test's own on
# sway (virtual-pointer) and watched through the compositor's screenshots (grim on sway, KWin's own
# on KWin; mutter alone gives none here, so it is watched through XWayland), and checked against
# the clock's settings file.
#
#   tests/e2e/run-wayland-e2e.sh LUMIDAL WORK_DIR [SCENARIO...]
#   tests/e2e/run-wayland-e2e.sh --list
#
# It runs the named scenarios (--list lists them), or all of them in order, as CTest does. Each
# starts the session it needs (one a compositor, kept for the next scenario of the same compositor)
# and its clock, and ends the clock. WORK_DIR receives the sessions' logs, the program's output and
# the screenshots. Sessions run as a user of their own, which only root can make and act as: run by
# anyone else, the script says so and does nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e-lib.sh
source "$here/e2e-lib.sh"
# shellcheck source=../../scripts/wayland-session.sh
source "$here/../../scripts/wayland-session.sh"

scenarios=(
  "sway-first-start    sway: nothing stored: a layer surface at the top right, translucent, glass, ticking; OnDesktop stored"
  "sway-click-through  sway: a right click on a transparent corner opens no menu; one on the bezel opens it"
  "sway-drag           sway: a drag moves the clock and stores its place; Close; the next start puts it there"
  "sway-several-clocks sway: New Clock puts a second layer surface beside the first, Remove Clock takes it away"
  "sway-placement      sway: StayOnTop above an ordinary window, OnDesktop below it, both chosen from the menu"
  "sway-one-clock      sway: a second start while the clock runs ends at once and leaves one clock, ticking"
  "kwin-placement      KWin: a layer surface at the top right; StayOnTop above an X11 window, OnDesktop below it"
  "mutter-xwayland     mutter (no layer-shell): an X11 window through XWayland at the top right, a dock kept below"
)

usage() { echo "usage: $0 LUMIDAL WORK_DIR [SCENARIO...] | --list" >&2; exit 2; }
[ "${1:-}" != --list ] || { listScenarios; exit 0; }
[ $# -ge 2 ] || usage
program=$(realpath "$1")
work=$(realpath -m "$2")
shift 2
checkScenarios "$@"
pointerProgram=${LUMIDAL_E2E_POINTER:-$(dirname "$program")/../tests/e2e/virtual-pointer}
if [ "$(id -u)" -ne 0 ]; then
  echo "e2e: SKIPPED: the Wayland sessions run as a user of their own, which only root can make and act as"
  exit 0
fi
for file in "$program" "$pointerProgram"; do [ -x "$file" ] || { echo "e2e: $file is missing" >&2; exit 1; }; done
assets="$here/../../assets"
clockSize=196
frameWait=6
over=1
started=$SECONDS
clockPid=""
session=""

rm -rf "$work"
mkdir -p "$work/shots"

cleanup() {
  if [ -n "$clockPid" ]; then kill "$clockPid" 2>/dev/null || true; wait "$clockPid" 2>/dev/null || true; fi
  stopWaylandSession
}
trap cleanup EXIT

# ---------------------------------------------------------------------------------------------
# The session

# useSession sway|kwin|mutter: that compositor's session, started unless it runs; the output is
# 1280 x 800. sway paints the desktop grey; KWin and mutter paint none, which shows black.
useSession() {
  [ "$session" != "$1" ] || return 0
  stopWaylandSession
  session=""
  step "the $1 session"
  startWaylandSession --logs "$work/$1" --compositor "$1" --background 808080 --pointer-program "$pointerProgram" ||
    fail "the $1 session did not start"
  session=$1
  cp "$program" "$wsDir/bin/lumidal"
  settingsFile="$wsDir/home/config/lumidal/settings.ini"
  case "$1" in
    sway)
      desktopColour='#808080' desktop='128 128 128'
      # The windows the scenarios open fill the output without a border.
      runInSession swaymsg 'default_border none' >/dev/null ;;
    *) desktopColour='#000000' desktop='0 0 0' ;;
  esac
  screenWidth=1280 screenHeight=800
  x0=$((screenWidth - clockSize)) y0=0
  makeReference
}

grabScreen() { sessionScreenshot "$1" || fail "no screenshot of the $session session"; }
grabArea() {
  grabScreen "$work/area.png"
  convert "$work/area.png" -crop "$1" +repage -depth 8 "$2:-"
}

# The pointer rests in the bottom left corner, where its picture lies off the output but for the
# few rows of its tip (sway draws it into screenshots).
pointerAway() {
  [ -n "$session" ] || return 0
  pointer move 0 $((screenHeight - 1))
  sleep 0.3
}

# ---------------------------------------------------------------------------------------------
# The program and its settings file

# handGrey GREY ALPHA: as the compositor lays the frame over the desktop.
handGrey() { composedHandGrey "$@"; }

startClock() {
  startInSession clock env XDG_CONFIG_HOME="$wsDir/home/config" NO_AT_BRIDGE=1 "$wsDir/bin/lumidal"
  clockPid=$startedPid
}

# endClock: SIGTERM, as the session's end sends it; the program ends with status 0.
endClock() {
  kill -TERM "$clockPid"
  waitClockEnd 10 SIGTERM
}

settingsAre() { fileSettingsAre "$@"; }
clockStored() { fileClockStored "$@"; }

# storeSettings [NAME=VALUE...]: as storeFileSettings, the file the session's user's.
storeSettings() {
  storeFileSettings "$@"
  [ ! -d "$wsDir/home/config" ] || chown -R "$wsUid:$wsGid" "$wsDir/home/config"
}

# ---------------------------------------------------------------------------------------------
# The pointer and the menu, on sway

# The menu opens down and to the right of the pointer where there is room: the rows of its items,
# and of a submenu's items from its parent's row, in pixels (GTK's default theme).
declare -A menuDy=([Quorvane Desktop Clock]=17 [Options]=44 [Transparency]=70 [HandColor]=96 [Size]=122 [Time Zone]=148
                   [New Clock]=174 [Remove Clock]=200 [Close]=227)
declare -A submenuDy=([Autostart]=0 [Glass Effect]=26 [StayOnTop]=53 [OnDesktop]=79 [Second Hand]=106 [Lock Position]=132)

# chooseAt X Y "Submenu/Item" | "Item": right-clicks the clock at (X, Y) on its bezel's left side
# and clicks the item: a submenu is opened by resting on its row, and its item reached along the
# row first, as a hand would.
chooseAt() {
  local cx=$(($1 + 15)) cy=$(($2 + 98)) path=$3 row
  pointer move "$cx" "$cy"
  pointer click right
  sleep 0.5
  row=$((cy + ${menuDy[${path%%/*}]}))
  pointer move $((cx + 60)) "$row"
  if [[ $path == */* ]]; then
    sleep 0.6
    pointer move $((cx + 300)) "$row"
    pointer move $((cx + 300)) $((row + ${submenuDy[${path#*/}]}))
  fi
  sleep 0.2
  shoot "menu-${path//[^A-Za-z0-9]/_}"
  pointer click left
  pointerAway
  step "  chose \"$path\""
}

# pointerDrag FROMX FROMY DX DY: presses the left button at the point, moves in steps, releases.
pointerDrag() {
  local x=$1 y=$2 i steps=10
  pointer move "$x" "$y"
  pointer press left
  for i in $(seq $steps); do pointer move $((x + $3 * i / steps)) $((y + $4 * i / steps)); done
  pointer release left
  pointerAway
}

# onlyDesktopIn GEOMETRY: the area of the screen (WIDTHxHEIGHT+X+Y) shows the desktop colour alone.
onlyDesktopIn() {
  [ "$(grabArea "$1" png | convert - -depth 8 \
         -format '%k %[fx:round(255*p{0,0}.r)] %[fx:round(255*p{0,0}.g)] %[fx:round(255*p{0,0}.b)]' info:)" = "1 $desktop" ]
}

# ---------------------------------------------------------------------------------------------
# The scenarios

scenario_sway_first_start() {
  useSession sway
  storeSettings
  look 1 0
  startClock
  expectFirstStart 20
  endClock
}

scenario_sway_click_through() {
  local menuArea deadline
  useSession sway
  menuArea="300x300+$((x0 - 300))+0"
  storeSettings
  look 1 0
  startClock
  waitScreen started 20 "$x0" "$y0" "$alpha" "$level" clockShown
  # A menu of the clock's would open beside the pointer, to the left as the screen ends.
  pointer move $((x0 + 4)) $((y0 + 4))
  pointer click right
  sleep 1
  onlyDesktopIn "$menuArea" || { shoot corner-menu; fail "a click on the clock's transparent corner opened a menu"; }
  step "  a right click on the transparent corner opened nothing"
  pointer move $((x0 + 181)) $((y0 + 98))
  pointer click right
  deadline=$((SECONDS + 5))
  while onlyDesktopIn "$menuArea"; do
    [ $SECONDS -lt $deadline ] || { shoot no-menu; fail "a right click on the bezel opened no menu"; }
    sleep 0.2
  done
  shoot bezel-menu
  pointer move 200 600
  pointer click left
  pointerAway
  deadline=$((SECONDS + 5))
  until onlyDesktopIn "$menuArea"; do
    [ $SECONDS -lt $deadline ] || { shoot menu-open; fail "a click on the desktop did not close the menu"; }
    sleep 0.2
  done
  step "  a right click on the bezel opened the menu; a click on the desktop closed it"
  endClock
}

scenario_sway_drag() {
  local x y=200
  useSession sway
  x=$((x0 - 300))
  storeSettings
  look 1 0
  startClock
  waitScreen started 20 "$x0" "$y0" "$alpha" "$level" clockShown
  pointerDrag $((x0 + 181)) $((y0 + 98)) -300 200
  waitScreen dragged 5 "$x" "$y" "$alpha" "$level" clockShown
  measure "$lastShot" "$x0" "$y0" "$alpha" "$level"
  clockGone || fail "the clock still shows at its old place ($x0, $y0): $lastCounts"
  expectSettings PosLeft="$x" PosTop="$y"
  step "  dragged to ($x, $y) and stored"
  chooseAt "$x" "$y" Close
  waitClockEnd 10
  startClock
  waitScreen restarted 20 "$x" "$y" "$alpha" "$level" clockShown
  step "  started again at ($x, $y)"
  endClock
}

# Several clocks on layer surfaces: New Clock on the first puts a second one beside it, stored under
# its number; Remove Clock on the second takes it away and forgets it; the first ticks on.
scenario_sway_several_clocks() {
  local x=600 y=200 left=$((600 - clockSize))
  useSession sway
  storeSettings PosLeft=$x PosTop=$y
  look 1 0
  startClock
  waitScreen started 20 "$x" "$y" "$alpha" "$level" clockShown
  chooseAt "$x" "$y" "New Clock"
  waitScreen new-clock 20 "$left" "$y" "$alpha" "$level" clockShown
  step "  a second clock at ($left, $y), beside the first"
  expectClockSettings 2 PosLeft="$left" PosTop="$y"
  chooseAt "$left" "$y" "Remove Clock"
  waitScreen removed 5 "$left" "$y" "$alpha" "$level" clockGone
  expectClockForgotten 2
  waitTick "$x" "$y" "after Remove Clock on the other clock"
  chooseAt "$x" "$y" Close
  waitClockEnd 10
}

# An ordinary window that fills the output in the desktop's colour: sway tiles it, without a border.
openWindow() {
  startInSession window xlogo -bg "$desktopColour" -fg "$desktopColour" "$@"
  sleep 1
}

scenario_sway_placement() {
  local x=300 y=200
  useSession sway
  storeSettings PosLeft=$x PosTop=$y StayOnTop=1 OnDesktop=0
  look 1 0
  startClock
  waitScreen started 20 "$x" "$y" "$alpha" "$level" clockShown
  openWindow
  waitScreen above-window 5 "$x" "$y" "$alpha" "$level" clockShown
  step "  StayOnTop: above an ordinary window"
  chooseAt "$x" "$y" "Options/OnDesktop"
  expectSettings StayOnTop=0 OnDesktop=1
  waitScreen below-window 5 "$x" "$y" "$alpha" "$level" clockGone
  step "  OnDesktop: below it"
  stopInSession window
  waitScreen window-gone 5 "$x" "$y" "$alpha" "$level" clockShown
  chooseAt "$x" "$y" "Options/StayOnTop"
  expectSettings StayOnTop=1 OnDesktop=0
  openWindow
  waitScreen above-again 5 "$x" "$y" "$alpha" "$level" clockShown
  step "  StayOnTop again: above a new window"
  stopInSession window
  chooseAt "$x" "$y" Close
  waitClockEnd 10
}

# One clock per Wayland display: the second start finds the first one's socket, asks it into view
# and ends at once with status 0; the first goes on ticking.
scenario_sway_one_clock() {
  local first
  useSession sway
  storeSettings
  look 1 0
  startClock
  waitScreen started 20 "$x0" "$y0" "$alpha" "$level" clockShown
  first=$clockPid
  startClock
  waitClockEnd 10 "a second start"
  clockPid=$first
  clockRunning || fail "the running clock ended on a second start"
  waitTick "$x0" "$y0" "after a second start"
  step "  the second start ended at once with status 0; the clock goes on ticking"
  endClock
}

scenario_kwin_placement() {
  useSession kwin
  storeSettings StayOnTop=1 OnDesktop=0
  look 1 0
  startClock
  # Over KWin's black, the hands cannot be told from the desktop: the ring, the corners and the glass.
  waitScreen started 20 "$x0" "$y0" "$alpha" "$level" clockShown glassShown
  step "  at the top right, translucent: $lastCounts"
  # KWin places an X11 window where it asks to be: over the clock's place.
  openWindow -geometry 400x300+$((x0 - 100))+0
  waitScreen above-window 5 "$x0" "$y0" "$alpha" "$level" clockShown
  step "  StayOnTop: above an X11 window"
  endClock
  storeSettings StayOnTop=0 OnDesktop=1
  startClock
  waitScreen below-window 20 "$x0" "$y0" "$alpha" "$level" clockGone
  stopInSession window
  waitScreen window-gone 5 "$x0" "$y0" "$alpha" "$level" clockShown
  step "  OnDesktop: below the window, shown once it has gone"
  endClock
}

# The clock's X11 window on mutter's XWayland: "X Y WIDTH HEIGHT", once it is shown.
xwaylandClock() {
  local id
  id=$(runInSession xdotool search --onlyvisible --name '^Lumidal$' 2>/dev/null | head -n 1) && [ -n "$id" ] || return 1
  eval "$(runInSession xdotool getwindowgeometry --shell "$id")"
  echo "$id $X $Y $WIDTH $HEIGHT"
}

scenario_mutter_xwayland() {
  local deadline window state
  useSession mutter
  storeSettings
  startClock
  deadline=$((SECONDS + 20))
  until window=$(xwaylandClock) && [ "${window#* }" = "$x0 $y0 $clockSize $clockSize" ]; do
    [ $SECONDS -lt $deadline ] || fail "no clock window of $clockSize pixels at ($x0, $y0) on XWayland: ${window:-none}"
    sleep 0.2
  done
  state=$(runInSession xprop -id "${window%% *}" _NET_WM_WINDOW_TYPE _NET_WM_STATE)
  [[ $state == *_NET_WM_WINDOW_TYPE_DOCK* && $state == *_NET_WM_STATE_BELOW* && $state == *_NET_WM_STATE_SKIP_TASKBAR* ]] ||
    fail "the clock is not a dock kept below without a taskbar entry: $state"
  step "  an X11 window at ($x0, $y0) through XWayland: $(tr '\n' ' ' <<<"$state")"
  endClock
}

# ---------------------------------------------------------------------------------------------
# The run

# Each scenario starts on a bare desktop: none is seen before the first session, nor in mutter's,
# which gives no screenshot.
expectBareDesktop() {
  [ -n "$session" ] && [ "$session" != mutter ] || return 0
  shoot desktop
  onlyDesktopIn "${screenWidth}x$((screenHeight - 8))+0+0" ||
    fail "the empty display is not all desktop colour (but for the pointer's rows at the bottom)"
}

runScenarios "$@"
step "PASS in $((SECONDS - started)) s; screenshots in $work/shots"
