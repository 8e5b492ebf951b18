#!/usr/bin/env bash
# The clock tried end to end: the real lumidal.exe under wine64 on a virtual display of its own,
# with a fresh Wine prefix, driven with the mouse and the keyboard through xdotool, watched through
# screenshots and checked against the registry.
#
#   LUMIDAL_E2E_PROBE=url_probe.exe tests/e2e/run-e2e.sh [--loader WINE_LOADER] LUMIDAL_EXE WORK_DIR [SCENARIO...]
#   tests/e2e/run-e2e.sh --list
#
# It runs the named scenarios (--list lists them), or all of them in order, as CTest does; each
# sets up what it needs (the stored settings, the clock) itself. WORK_DIR receives the Wine
# prefix, the program's output and the screenshots; they stay after the run, and their paths are
# printed when a check fails. The clock runs from a copy in WORK_DIR/app, which is also its current
# folder, with the probe (tests/e2e/UrlProbe.cpp) planted beside it. WINE_LOADER starts the program
# (WINE64 of scripts/with-wine.sh unless told; the 32-bit build's is
# build/win32/wine32-loader/lib/wine/wine); the
# prefix and the registry are handled through the wine64 beside it, which gives the prefix its
# 32-bit half.
#
# What a display without window manager or compositor shows of the clock (Wine 8 on Xvfb): its
# window as a shape, pixels of alpha 0 transparent, all others opaque with the frame's colour
# multiplied by the whole-window alpha. So the screen shows the clock's position, the
# transparency level (as darker colours), the hand colour and the glass (as it brightens the minute
# marks beneath it); clock-pixels.awk compares a screenshot with the artwork on these points.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e-lib.sh
source "$here/e2e-lib.sh"
# shellcheck source=wine-lib.sh
source "$here/wine-lib.sh"

scenarios=(
  "first-start   nothing stored: the clock at the top right, glass, black hands, ticking; the defaults stored"
  "drag          a drag with the left button moves the clock and stores its place"
  "menu-options  Glass Effect, Transparency 60 %, HandColor White, StayOnTop: each shown and stored"
  "restart       stored place and options shown; Close ends the clock, the next start brings them back"
  "one-clock     a second start while the clock runs ends at once and leaves one clock"
  "web-page      the https browser gets the address; a program of its name beside the clock does not run"
  "session-end   after a drag, Wine's session end ends the clock; the next start is at the dragged place"
  "wrong-type    Glass stored as a text: an error box; the clock starts; Glass Effect stores it afresh"
  "off-screen    a stored place on no monitor: the clock starts at the top right corner"
  "sizes         each size from the menu: 147, 196, 245, 294, 392 pixels a side, in place, stored"
  "locked        Lock Position: a drag moves neither the clock nor its stored place"
  "second-hand   Second Hand off: no second hand on the screen"
  "zone-menu     Time Zone from the menu: the hands at the zone's hour, stored, again at the next start"
  "several-clocks  New Clock beside the first, its own Time Zone, both again at the next start; Remove Clock forgets it"
)

usage() { echo "usage: $0 [--loader WINE_LOADER] LUMIDAL_EXE WORK_DIR [SCENARIO...] | --list" >&2; exit 2; }
loader=${WINE64:-}
case "${1:-}" in
  --list) listScenarios; exit 0 ;;
  --loader) [ $# -ge 2 ] || usage; loader=${2:-$loader}; shift 2 ;;
esac
[ $# -ge 2 ] || usage
[ -n "$loader" ] || { echo "e2e: no Wine loader: run under scripts/with-wine.sh, or give --loader" >&2; exit 2; }
exe=$(realpath "$1")
# The zone table the build wrote beside the program (the menu's "Time Zone" lists it).
zoneTable=${LUMIDAL_E2E_ZONE_TABLE:-$(dirname "$exe")/ZoneTableData.cpp}
work=$(realpath -m "$2")
shift 2
checkScenarios "$@"
assets="$here/../../assets"
wine=$(dirname "$loader")/wine64
desktopColour='#3A6EA5'
desktop='58 110 165'  # the same, as clock-pixels.awk takes it
over=0
clockSize=196
frameWait=3
wrongGlass=REG_SZ:1

vdNeed Xvfb xsetroot xdotool import convert awk || exit 1
[ -f "$exe" ] || { echo "e2e: $exe is missing" >&2; exit 1; }
probe=${LUMIDAL_E2E_PROBE:-}
[ -f "$probe" ] || { echo "e2e: LUMIDAL_E2E_PROBE must name the probe program (url_probe.exe)" >&2; exit 1; }
[ -f "$assets/face.png" ] && [ -f "$assets/glass.png" ] || { echo "e2e: the artwork is missing in $assets" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/shots" "$work/app" "$work/browser"
# A program named like the web address, planted beside the clock (think of a Downloads folder): it
# must never run. And a browser for https addresses, registered in the prefix below.
cp "$exe" "$work/app/lumidal.exe"
cp "$probe" "$work/app/www.quorvane.com"
cp "$probe" "$work/browser/browser.exe"
exe="$work/app/lumidal.exe"
# The prefix is the test's own, and with it the wineserver: a wineserver serves one prefix.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
started=$SECONDS
trap cleanup EXIT

# The prefix, with the probe registered as the browser for https addresses.
startBrowserWine() {
  startWine
  "$wine" reg add 'HKCR\https\shell\open\command' /ve /d "\"$(winePath "$work/browser/browser.exe")\" \"%1\"" /f \
    >/dev/null 2>&1
}

# handGrey GREY ALPHA: on a display without compositor full-coverage pixels of hands show their grey
# times the whole-window alpha (the frame hands the hands' colour over as it is, their alpha only
# decides where they show): white hands show the alpha, black ones black.
handGrey() { echo $((($1 * $2 + 127) / 255)); }

# dismissErrorBox: the error box of the start comes, captioned with the application's title, and
# Return closes it.
dismissErrorBox() {
  local box="" boxInfo boxX boxY w deadline=$((SECONDS + 20))
  # The application's own 1 x 1 window has the same title; the box is the larger one.
  while [ -z "$box" ]; do
    for w in $(xdotool search --onlyvisible --name '^Quorvane Desktop Clock$' 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      if [ "$WIDTH" -ge 100 ] && [ "$HEIGHT" -ge 50 ]; then
        box=$w boxInfo="${WIDTH}x$HEIGHT at ($X, $Y)" boxX=$((X + WIDTH / 2)) boxY=$((Y + HEIGHT / 3))
      fi
    done
    [ -n "$box" ] && break
    [ $SECONDS -lt $deadline ] || { shoot no-error-box; fail "no error box captioned \"Quorvane Desktop Clock\""; }
    sleep 0.2
  done
  shoot error-box
  step "  error box \"Quorvane Desktop Clock\", $boxInfo"
  # Without a window manager nothing gives the box the focus: keys go to the window under the pointer.
  xdotool mousemove "$boxX" "$boxY" key Return
  deadline=$((SECONDS + 5))
  while windowVisible "$box"; do
    [ $SECONDS -lt $deadline ] || { shoot error-box-open; fail "Return did not close the error box"; }
    sleep 0.1
  done
}

# ---------------------------------------------------------------------------------------------
# The scenarios

scenario_second_hand() {
  startAt 300 200
  expectNoSecondHand 300 200
  closeClock 300 200
}

scenario_first_start() {
  storeSettings
  startClock
  expectFirstStart 20
  closeClock "$x0" "$y0"
}

scenario_menu_options() {
  startAt "$x1" "$y1" glassShown handsShown
  expectGlassOff "$x1" "$y1"
  expectTransparency60 "$x1" "$y1"
  expectWhiteHands "$x1" "$y1"
  expectStayOnTop "$x1" "$y1"
  closeClock "$x1" "$y1"
}

scenario_restart() {
  expectRestart
  closeClock "$x1" "$y1"
}

scenario_web_page() {
  local ran="$work/browser/browser.exe.ran" planted="$work/app/www.quorvane.com.ran" deadline
  rm -f "$ran" "$planted"
  startAt "$x1" "$y1"
  chooseOn "$x1" "$y1" "Quorvane Desktop Clock"
  deadline=$((SECONDS + 15))
  until [ -s "$ran" ]; do
    [ $SECONDS -lt $deadline ] || fail "the https browser was not started (planted program's log: $(cat "$planted" 2>/dev/null || echo none))"
    sleep 0.2
  done
  grep -q '"https://www.quorvane.com"' "$ran" || fail "the browser was started with: $(cat "$ran")"
  [ ! -e "$planted" ] || fail "the planted program ran: $(cat "$planted")"
  step "  the browser got $(tr -d '\r\n' <"$ran"); the planted program did not run"
  # Under Wine a right click within a second or two of the browser's start has opened no menu (the
  # clock ticking on, and showing its date as the pointer rested); seen since the menu holds the
  # time zones' submenus, whose building takes under a millisecond. The menu is asked for after it.
  sleep 3
  closeClock "$x1" "$y1"
}

scenario_session_end() {
  local deadline
  storeSettings PosLeft="$x1" PosTop="$y1" "${changedOptions[@]}"
  look 3 255
  startClock
  waitScreen started 20 "$x1" "$y1" "$alpha" "$level" clockShown
  expectDrag "$x1" "$y1" -400 150
  "$wine" wineboot --end-session >/dev/null 2>&1
  deadline=$((SECONDS + 15))
  while clockRunning; do
    [ $SECONDS -lt $deadline ] || fail "the clock still runs after the session's end"
    sleep 0.1
  done
  wait "$clockPid" || true
  clockPid=""
  step "  the session's end ended the clock"
  expectSettings PosLeft="$dragX" PosTop="$dragY"
  startClock
  waitScreen after-session-end 20 "$dragX" "$dragY" "$alpha" "$level" clockShown handsShown glassGone
  step "  started again, the clock is where it was dragged: ($dragX, $dragY)"
  closeClock "$dragX" "$dragY"
}

# ---------------------------------------------------------------------------------------------
# The run

startDisplay
startBrowserWine
makeReference
step "display $DISPLAY (${screenWidth}x$screenHeight), prefix $WINEPREFIX"
runScenarios "$@"
step "PASS in $((SECONDS - started)) s; screenshots in $work/shots"
