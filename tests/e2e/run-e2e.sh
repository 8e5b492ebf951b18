#!/usr/bin/env bash
# The clock tried end to end: the real lumidal.exe under wine64 on a virtual display of its own,
# with a fresh Wine prefix, driven with the mouse and the keyboard through xdotool, watched through
# screenshots and checked against the registry.
#
#   LUMIDAL_E2E_PROBE=url_probe.exe tests/e2e/run-e2e.sh LUMIDAL_EXE WORK_DIR [WINE_LOADER]
#
# WORK_DIR receives the Wine prefix, the program's output and the screenshots; they stay after the
# run, and their paths are printed when a check fails. The clock runs from a copy in WORK_DIR/app,
# which is also its current folder, with the probe (tests/e2e/UrlProbe.cpp) planted beside it.
# WINE_LOADER starts the program (default /usr/lib/wine/wine64; the 32-bit build's is
# build/win32/wine32-loader/lib/wine/wine); the prefix and the registry are handled through the wine64
# beside it, which gives the prefix its 32-bit half.
#
# What a display without window manager or compositor shows of the clock (Wine 8 on Xvfb): its
# window as a shape, pixels of alpha 0 transparent, all others opaque with the frame's colour
# multiplied by the whole-window alpha. So the screen shows the clock's position, the
# transparency level (as darker colours), the hand colour and the glass (as it brightens the minute
# marks beneath it); clock-pixels.awk compares a screenshot with the artwork on these points.
set -euo pipefail

[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: $0 LUMIDAL_EXE WORK_DIR [WINE_LOADER]" >&2; exit 2; }
exe=$(realpath "$1")
work=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
assets="$here/../../assets"
loader=${3:-/usr/lib/wine/wine64}
wine=$(dirname "$loader")/wine64
desktopColour='#3A6EA5'
desktop='58 110 165'  # the same, as clock-pixels.awk takes it
clockSize=196
# Whole-window alpha by stored transparency code ("0 %", "20 %", "40 %", "60 %", "80%").
alphaOfTransparency=(255 203 153 102 51)

for tool in Xvfb xsetroot xdotool import convert awk; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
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
# shellcheck source=e2e-lib.sh
source "$here/e2e-lib.sh"

# shellcheck source=wine-lib.sh
source "$here/wine-lib.sh"
trap cleanup EXIT

# The prefix, with the probe registered as the browser for https addresses.
startBrowserWine() {
  startWine
  "$wine" reg add 'HKCR\https\shell\open\command' /ve /d "\"$(winePath "$work/browser/browser.exe")\" \"%1\"" /f \
    >/dev/null 2>&1
}

# ---------------------------------------------------------------------------------------------
# The run

startDisplay
startBrowserWine
makeReference
step "display $DISPLAY (${screenWidth}x$screenHeight), prefix $WINEPREFIX"
expectBareDesktop

step "First start, nothing stored"
startClock
x0=$((screenWidth - clockSize)) y0=0
alpha=${alphaOfTransparency[1]}
waitScreen first-start 20 "$x0" "$y0" "$alpha" 0 clockShown glassShown handsShown
step "  clock at ($x0, $y0), the top right corner, faded in to alpha $alpha, glass, black hands: $lastCounts"
waitTick "$x0" "$y0" "after the start"
expectSettings HandColor=0 Transparency=1 StayOnTop=0 OnDesktop=1 Glass=absent PosLeft=absent PosTop=absent

step "Drag with the left button"
grabX=$((x0 + 181)) grabY=$((y0 + 98))  # a point on the bezel's right side
dx=-300 dy=200
drag "$grabX" "$grabY" "$dx" "$dy"
x1=$((x0 + dx)) y1=$((y0 + dy))
waitScreen dragged 5 "$x1" "$y1" "$alpha" 0 clockShown
measure "$lastShot" "$x0" "$y0" "$alpha" 0
clockGone || fail "the clock still shows at its old place ($x0, $y0): $lastCounts"
step "  moved by ($dx, $dy) to ($x1, $y1); seen at $(seenPosition "$lastShot")"
expectSettings PosLeft="$x1" PosTop="$y1"
step "  the position is stored when the drag ends"
menuX=$((grabX + dx)) menuY=$((grabY + dy))

step "Glass Effect off"
choose "$menuX" "$menuY" "Options/Glass Effect"
expectSettings Glass=0
waitTick "$x1" "$y1" "after \"Glass Effect\""
waitScreen glass-off 3 "$x1" "$y1" "$alpha" 0 clockShown glassGone
step "  the minute marks under the glass show their own colours: $lastCounts"

step "Transparency 60 %"
choose "$menuX" "$menuY" "Transparency/60 %"
expectSettings Transparency=3
alpha=${alphaOfTransparency[3]}
waitScreen transparency-60 3 "$x1" "$y1" "$alpha" 0 clockShown handsShown
step "  the clock shows at alpha $alpha: $lastCounts"
waitTick "$x1" "$y1" "after \"60 %\""

step "Hand colour White"
choose "$menuX" "$menuY" "HandColor/White"
expectSettings HandColor=2
level=$(whiteHandLevel "$alpha")
waitScreen white-hands 3 "$x1" "$y1" "$alpha" "$level" clockShown handsShown
step "  $hand hand pixels of grey $level: $lastCounts"

step "StayOnTop"
choose "$menuX" "$menuY" "Options/StayOnTop"
expectSettings StayOnTop=1 OnDesktop=0
waitTick "$x1" "$y1" "after \"StayOnTop\""
waitScreen stay-on-top 2 "$x1" "$y1" "$alpha" "$level" clockShown handsShown glassGone
step "  the clock stays where it is"

step "Close"
choose "$menuX" "$menuY" "Close"
waitClockEnd 10
expectSettings PosLeft="$x1" PosTop="$y1"
shoot closed
measure "$lastShot" "$x1" "$y1" "$alpha" 0
clockGone || fail "the clock still shows after \"Close\": $lastCounts"
step "  the program ended and the clock is gone"

step "Second start: position and options come back"
startClock
waitScreen second-start 20 "$x1" "$y1" "$alpha" "$level" clockShown handsShown glassGone
step "  clock at ($x1, $y1), alpha $alpha, white hands, no glass: $lastCounts"
expectSettings PosLeft="$x1" PosTop="$y1" Glass=0 StayOnTop=1 OnDesktop=0 HandColor=2 Transparency=3

step "The program started again while the clock runs"
expectOneClock "$x1" "$y1"

step "The web page, with a program named like it planted beside the clock"
choose "$menuX" "$menuY" "Quorvane Desktop Clock"
deadline=$((SECONDS + 15))
until [ -s "$work/browser/browser.exe.ran" ]; do
  [ $SECONDS -lt $deadline ] || fail "the https browser was not started (planted program's log: $(cat "$work/app/www.quorvane.com.ran" 2>/dev/null || echo none))"
  sleep 0.2
done
grep -q '"https://www.quorvane.com"' "$work/browser/browser.exe.ran" ||
  fail "the browser was started with: $(cat "$work/browser/browser.exe.ran")"
[ ! -e "$work/app/www.quorvane.com.ran" ] || fail "the planted program ran: $(cat "$work/app/www.quorvane.com.ran")"
step "  the browser got $(tr -d '\r\n' <"$work/browser/browser.exe.ran"); the planted program did not run"

step "Drag, then the session ends (Wine's own session end)"
dx=-400 dy=150
drag "$menuX" "$menuY" "$dx" "$dy"
x1=$((x1 + dx)) y1=$((y1 + dy)) menuX=$((menuX + dx)) menuY=$((menuY + dy))
waitScreen dragged-again 5 "$x1" "$y1" "$alpha" "$level" clockShown
expectSettings PosLeft="$x1" PosTop="$y1"
"$wine" wineboot --end-session >/dev/null 2>&1
deadline=$((SECONDS + 15))
while clockRunning; do
  [ $SECONDS -lt $deadline ] || fail "the clock still runs after the session's end"
  sleep 0.1
done
wait "$clockPid" || true
clockPid=""
expectSettings PosLeft="$x1" PosTop="$y1"
startClock
waitScreen after-session-end 20 "$x1" "$y1" "$alpha" "$level" clockShown handsShown glassGone
step "  started again, the clock is where it was dragged: ($x1, $y1)"
choose "$menuX" "$menuY" "Close"
waitClockEnd 10

step "Third start, with \"Glass\" stored as the text \"1\""
"$wine" reg add "$settingsKey" /v Glass /t REG_SZ /d 1 /f >/dev/null 2>&1
expectSettings Glass=REG_SZ:1
startClock
# The error box is captioned with the application's title, as is the application's own 1 x 1
# window; the box is the larger one.
box=""
deadline=$((SECONDS + 20))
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
# The rest of the start-up after the failed read is skipped: the stored position was applied
# before it, the options after it keep their design-time state (glass off, black hands, "20 %"
# checked), and the fade-in ends at the checked level, so that the clock and its menu can be
# reached.
alpha=${alphaOfTransparency[1]}
waitScreen after-error 20 "$x1" "$y1" "$alpha" 0 clockShown glassGone handsShown
step "  the clock still starts: at ($x1, $y1), alpha $alpha, black hands, no glass: $lastCounts"
expectSettings Glass=REG_SZ:1 StayOnTop=0 OnDesktop=1 HandColor=2 Transparency=3
# Its menu works, and choosing "Glass Effect" stores the value afresh, of the right type.
choose "$menuX" "$menuY" "Options/Glass Effect"
expectSettings Glass=1
waitScreen glass-on 3 "$x1" "$y1" "$alpha" 0 clockShown glassShown
step "  \"Glass Effect\" turns the glass on and stores Glass=1: $lastCounts"
choose "$menuX" "$menuY" "Close"
waitClockEnd 10
expectSettings PosLeft="$x1" PosTop="$y1" Glass=1

step "Fourth start, with a position on no monitor stored"
"$wine" reg add "$settingsKey" /v PosLeft /t REG_DWORD /d 5000 /f >/dev/null 2>&1
"$wine" reg add "$settingsKey" /v PosTop /t REG_DWORD /d 3000 /f >/dev/null 2>&1
startClock
alpha=${alphaOfTransparency[3]}
waitScreen off-display 20 "$x0" "$y0" "$alpha" 0 clockShown
step "  the clock shows at the top right corner ($x0, $y0) instead: $lastCounts"
choose "$grabX" "$grabY" "Close"
waitClockEnd 10
expectSettings PosLeft="$x0" PosTop="$y0"

step "PASS in $((SECONDS - started)) s; screenshots in $work/shots"
