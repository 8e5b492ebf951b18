#!/usr/bin/env bash
# The native clock tried end to end: build/native/app/lumidal on a virtual display of its own with
# a window manager that follows the EWMH conventions (openbox) and a compositing manager
# (xcompmgr), driven with the mouse and the keyboard through xdotool, watched through screenshots
# and xprop, and checked against its settings file.
#
#   tests/e2e/run-gtk-e2e.sh LUMIDAL WORK_DIR
#
# WORK_DIR receives the clock's configuration folder (XDG_CONFIG_HOME), the program's output and
# the screenshots; they stay after the run, and their paths are printed when a check fails.
#
# The compositing manager lays each premultiplied pixel of the clock over the desktop, as Windows
# does: pixels of alpha 0 add their colour (so the glass shows), translucent ones let the desktop
# through. Without a root image xcompmgr paints the desktop grey (128, 128, 128); the root window
# gets the same colour, so that the desktop looks the same with the compositing manager and
# without it.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 LUMIDAL WORK_DIR" >&2; exit 2; }
program=$(realpath "$1")
work=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
assets="$here/../../assets"
desktopColour='#808080'
desktop='128 128 128'
over=1
clockSize=196
# Whole-window alpha by stored transparency code ("0 %", "20 %", "40 %", "60 %", "80%").
alphaOfTransparency=(255 203 153 102 51)

for tool in Xvfb xsetroot xrdb xdotool xprop import convert awk openbox xcompmgr xsettingsd; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "e2e: $program is missing" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/shots" "$work/config" "$work/data/applications"
# The clock's own configuration folder; no session bus (GLib would start one, and leave it
# running), no accessibility bridge.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_DATA_DIRS=/usr/share
export DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1 GDK_BACKEND=x11
unset WAYLAND_DISPLAY
settingsFile="$XDG_CONFIG_HOME/lumidal/settings.ini"
autostartFile="$XDG_CONFIG_HOME/autostart/lumidal.desktop"
started=$SECONDS
clockPid=""
# shellcheck source=e2e-lib.sh
source "$here/e2e-lib.sh"

# The user's default browser for https addresses: a script that notes what it was given.
cat >"$work/browser.sh" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$work/browser.ran"
EOF
chmod +x "$work/browser.sh"
cat >"$XDG_DATA_HOME/applications/e2e-browser.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Browser
Exec=$work/browser.sh %u
MimeType=x-scheme-handler/https;
EOF
printf '[Default Applications]\nx-scheme-handler/https=e2e-browser.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"

# ---------------------------------------------------------------------------------------------
# The display and its managers, and what is stopped at the end

xvfbPid="" openboxPid="" compositorPid="" xsettingsdPid=""
cleanup() {
  local pid
  for pid in "$clockPid" "$xsettingsdPid" "$compositorPid" "$openboxPid" "$xvfbPid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  done
}
trap cleanup EXIT

startManagers() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  openboxPid=$!
  local deadline=$((SECONDS + 10))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    [ $SECONDS -lt $deadline ] || fail "openbox did not start (see $work/openbox.log)"
    sleep 0.1
  done
  startCompositor
}

# xcompmgr owns the display's compositing selection once it runs; clients see it by that.
startCompositor() {
  xcompmgr >"$work/xcompmgr.log" 2>&1 &
  compositorPid=$!
  sleep 1
  kill -0 "$compositorPid" 2>/dev/null || fail "xcompmgr did not start (see $work/xcompmgr.log)"
}

# ---------------------------------------------------------------------------------------------
# The program

startClock() {
  "$program" >>"$work/clock.log" 2>&1 &
  clockPid=$!
}

# clockWindow: the X window of the clock (its title is "Lumidal"), once it is shown.
clockWindow() {
  local deadline=$((SECONDS + 10)) id
  until id=$(xdotool search --onlyvisible --name '^Lumidal$' 2>/dev/null | head -n 1) && [ -n "$id" ]; do
    [ $SECONDS -lt $deadline ] || { shoot no-window; fail "no clock window"; }
    sleep 0.1
  done
  echo "$id"
}

# expectState HAS... -- HASNOT...: the clock window's _NET_WM_STATE holds each _NET_WM_STATE_HAS
# and none of the others, within 5 s (the window manager answers in its own time). STICKY, on
# every workspace, is read from _NET_WM_DESKTOP, where openbox says it: 0xFFFFFFFF, all of them.
expectState() {
  local window state name want has ok deadline=$((SECONDS + 5))
  window=$(clockWindow)
  while :; do
    state="$(xprop -id "$window" _NET_WM_STATE) $(xprop -id "$window" _NET_WM_DESKTOP)"
    ok=1 want=1
    for name in "$@"; do
      if [ "$name" = -- ]; then want=0; continue; fi
      has=0
      if [ "$name" = STICKY ]; then
        [[ $state == *"_NET_WM_DESKTOP(CARDINAL) = 4294967295"* ]] && has=1
      else
        [[ $state =~ _NET_WM_STATE_$name(,|$| ) ]] && has=1
      fi
      [ $has = $want ] || ok=0
    done
    [ $ok = 0 ] || break
    [ $SECONDS -lt $deadline ] || fail "the window state is not as expected ($*): $state"
    sleep 0.1
  done
  step "  $*: $state"
}

# waitClockSide SIDE WHEN: within 20 s the clock's window is SIDE x SIDE; its geometry then in
# `geometry` ("x y width height").
waitClockSide() {
  local deadline=$((SECONDS + 20))
  until geometry=$(visibleClockWindow) && [ "${geometry#* * }" = "$1 $1" ]; do
    [ $SECONDS -lt $deadline ] || { shoot "side-$1"; fail "$2 the clock's window is '${geometry:-not shown}', expected $1 x $1"; }
    sleep 0.2
  done
  shoot "side-$1"
  step "  $2 the clock's window (x y width height) is $geometry"
}

# ---------------------------------------------------------------------------------------------
# The settings file

# settingsAre NAME=VALUE...: true when each value of [Settings] is as given; NAME=absent for a
# missing value. The first mismatch goes into `mismatch`.
settingsAre() {
  local pair name want got
  for pair in "$@"; do
    name=${pair%%=*}
    want=${pair#*=}
    got=$(awk -F= -v name="$name" '/^\[/ { group = $0 } group == "[Settings]" && $1 == name { print $2; exit }' \
              "$settingsFile" 2>/dev/null || true)
    got=${got:-absent}
    [ "$got" = "$want" ] || { mismatch="setting $name is '$got', expected '$want'"; return 1; }
  done
}

# handLevel GREY ALPHA: the grey that full-coverage pixels of hands of that grey show at the
# whole-window alpha: the frame holds the hand's colour as it is with an alpha of 175 (on a dial of
# alpha 0), both scaled by the whole-window alpha, and the compositing manager lays that over the
# grey desktop.
handLevel() {
  local a=$(((175 * $2 + 127) / 255))
  echo $((($1 * $2 + 127) / 255 + (128 * (255 - a) + 127) / 255))
}

# waitFadeIn X Y ALPHA: the clock appears at (X, Y) and fades in: at least one screenshot shows it
# at an alpha well below ALPHA before it shows at ALPHA. The fade takes under 2 s, so the window
# area is captured as fast as it goes, from its first pixel that is not desktop for 30 captures,
# and measured afterwards up to the first capture near ALPHA.
waitFadeIn() {
  local x=$1 y=$2 alpha=$3 deadline=$((SECONDS + 20)) n=0 shown=0 crop seen=()
  while [ $shown -lt 30 ]; do
    n=$((n + 1))
    crop=$(printf '%s/shots/fade-%03d.png' "$work" "$n")
    import -window root -crop "${clockSize}x${clockSize}+$x+$y" +repage "$crop"
    if [ $shown -gt 0 ] || [ "$(convert "$crop" -format '%k' info:)" != 1 ]; then
      shown=$((shown + 1))
    else
      rm -f "$crop"
      [ $SECONDS -lt $deadline ] || fail "nothing shows at ($x, $y) 20 s after the start"
    fi
  done
  for crop in "$work"/shots/fade-*.png; do
    measure "$crop" 0 0 "$alpha" 0
    if [ "$seenAlpha" -ge $((alpha - 20)) ]; then break; fi
    [ "$seenAlpha" -le 5 ] || seen+=("$seenAlpha")
  done
  [ ${#seen[@]} -gt 0 ] || fail "no capture caught the fade-in (alphas seen: none below $((alpha - 20)))"
  step "  faded in, alphas seen on the way: ${seen[*]}"
}

# ---------------------------------------------------------------------------------------------
# The run

startDisplay
xsetroot -solid "$desktopColour"
startManagers
makeReference
step "display $DISPLAY (${screenWidth}x$screenHeight) with openbox and xcompmgr"
expectBareDesktop

step "First start, nothing stored"
startClock
x0=$((screenWidth - clockSize)) y0=0
alpha=${alphaOfTransparency[1]}
waitFadeIn "$x0" "$y0" "$alpha"
waitScreen first-start 5 "$x0" "$y0" "$alpha" "$(handLevel 0 "$alpha")" clockShown glassShown handsShown
step "  clock at ($x0, $y0), the top right corner, alpha $alpha, glass, black hands: $lastCounts"
glassLight=$light
waitTick "$x0" "$y0" "after the start"
expectSettings HandColor=0 Transparency=1 StayOnTop=0 OnDesktop=1 Glass=absent PosLeft=absent PosTop=absent
# OnDesktop is on unless stored otherwise: below the windows and on every workspace.
expectState SKIP_TASKBAR SKIP_PAGER BELOW STICKY -- ABOVE
active=$(xprop -root _NET_ACTIVE_WINDOW)
[[ ${active,,} != *"$(printf '0x%x' "$(clockWindow)")"* ]] || fail "the clock took the focus: $active"
grep -q 'compositing' "$work/clock.log" && fail "the clock says there is no compositing manager: $(cat "$work/clock.log")"

step "A right click on a transparent corner goes to the desktop"
# openbox answers it with its own menu; the clock's menu would be a window of the clock's class.
xdotool mousemove $((x0 + 4)) $((y0 + 4)) click 3
sleep 1
clockWindows=$(xdotool search --onlyvisible --class '^lumidal$' 2>/dev/null | wc -l)
[ "$clockWindows" -eq 1 ] || { shoot corner-menu; fail "a click on the clock's transparent corner opened its menu"; }
xdotool key Escape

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
menuX=$((grabX + dx)) menuY=$((grabY + dy))

step "Glass Effect off"
choose "$menuX" "$menuY" "Options/Glass Effect"
expectSettings Glass=0
waitTick "$x1" "$y1" "after \"Glass Effect\""
waitScreen glass-off 6 "$x1" "$y1" "$alpha" 0 clockShown glassGone
[ "$glassLight" -gt $((light + 20)) ] ||
  fail "the dial under the glass is not brighter with the glass (mean $glassLight) than without it (mean $light)"
step "  the marks under the glass show their own colours; brightness under the glass $glassLight with it, $light without"

step "Transparency 60 %"
choose "$menuX" "$menuY" "Transparency/60 %"
expectSettings Transparency=3
alpha=${alphaOfTransparency[3]}
waitScreen transparency-60 6 "$x1" "$y1" "$alpha" "$(handLevel 0 "$alpha")" clockShown handsShown
step "  the clock shows at alpha $alpha: $lastCounts"

step "Hand colour White"
choose "$menuX" "$menuY" "HandColor/White"
expectSettings HandColor=2
level=$(handLevel 255 "$alpha")
waitScreen white-hands 6 "$x1" "$y1" "$alpha" "$level" clockShown handsShown
step "  $hand hand pixels of grey $level: $lastCounts"

step "StayOnTop, then OnDesktop, then StayOnTop: each excludes the other"
choose "$menuX" "$menuY" "Options/StayOnTop"
expectSettings StayOnTop=1 OnDesktop=0
expectState ABOVE -- BELOW STICKY
choose "$menuX" "$menuY" "Options/OnDesktop"
expectSettings StayOnTop=0 OnDesktop=1
expectState BELOW STICKY -- ABOVE
choose "$menuX" "$menuY" "Options/StayOnTop"
expectSettings StayOnTop=1 OnDesktop=0
expectState ABOVE -- BELOW STICKY

step "Autostart on and off"
choose "$menuX" "$menuY" "Options/Autostart"
[ -f "$autostartFile" ] || fail "no autostart entry at $autostartFile"
grep -qx "Exec=\"$program\"" "$autostartFile" || fail "the autostart entry does not start $program: $(cat "$autostartFile")"
step "  $autostartFile: $(grep '^Exec=' "$autostartFile")"
choose "$menuX" "$menuY" "Options/Autostart"
[ ! -e "$autostartFile" ] || fail "the autostart entry is still there"

step "The web page in the default browser"
choose "$menuX" "$menuY" "Quorvane Desktop Clock"
deadline=$((SECONDS + 10))
until [ -s "$work/browser.ran" ]; do
  [ $SECONDS -lt $deadline ] || fail "the default browser was not started"
  sleep 0.2
done
[ "$(cat "$work/browser.ran")" = "https://www.quorvane.com" ] || fail "the browser was given: $(cat "$work/browser.ran")"
step "  the browser got $(cat "$work/browser.ran")"

step "Close"
choose "$menuX" "$menuY" "Close"
waitClockEnd 10
expectSettings PosLeft="$x1" PosTop="$y1"
shoot closed
measure "$lastShot" "$x1" "$y1" "$alpha" 0
clockGone || fail "the clock still shows after \"Close\": $lastCounts"

step "Second start: position and options come back"
startClock
waitScreen second-start 20 "$x1" "$y1" "$alpha" "$level" clockShown handsShown glassGone
step "  clock at ($x1, $y1), alpha $alpha, white hands, no glass: $lastCounts"
expectState ABOVE -- BELOW STICKY

step "The program started again while the clock runs"
expectOneClock "$x1" "$y1"

step "Moved by the window manager, then the session ends (SIGTERM)"
x2=100 y2=150
xdotool windowmove "$(clockWindow)" "$x2" "$y2"
waitScreen moved 5 "$x2" "$y2" "$alpha" "$level" clockShown
settingsAre PosLeft="$x1" || fail "a move that is no drag was stored before the session's end"
kill -TERM "$clockPid"
waitClockEnd 10 "SIGTERM"
expectSettings PosLeft="$x2" PosTop="$y2"

step "Start with \"Glass\" stored as a text"
sed -i 's/^Glass=.*/Glass=yes/' "$settingsFile"
startClock
box=""
deadline=$((SECONDS + 20))
until box=$(xdotool search --onlyvisible --name '^Quorvane Desktop Clock$' 2>/dev/null | head -n 1) && [ -n "$box" ]; do
  [ $SECONDS -lt $deadline ] || { shoot no-error-box; fail "no message box captioned \"Quorvane Desktop Clock\""; }
  sleep 0.2
done
shoot error-box
grep -qx "lumidal: Ungültiger Datentyp für 'Glass'" "$work/clock.log" ||
  fail "the message is not the registry's: $(cat "$work/clock.log")"
step "  message box \"Quorvane Desktop Clock\": $(tail -n 1 "$work/clock.log")"
xdotool windowactivate --sync "$box" key Return
deadline=$((SECONDS + 5))
while windowVisible "$box"; do
  [ $SECONDS -lt $deadline ] || { shoot error-box-open; fail "Return did not close the message box"; }
  sleep 0.1
done
# As on Windows, the rest of the start-up after the failed read is skipped: the stored position
# was applied before it, the options after it keep their design-time state, and the clock fades
# in to the checked level ("20 %").
alpha=${alphaOfTransparency[1]}
waitScreen after-error 20 "$x2" "$y2" "$alpha" "$(handLevel 0 "$alpha")" clockShown glassGone handsShown
step "  the clock still starts: at ($x2, $y2), alpha $alpha, black hands, no glass: $lastCounts"
choose $((x2 + 181)) $((y2 + 98)) "Options/Glass Effect"
expectSettings Glass=1
choose $((x2 + 181)) $((y2 + 98)) "Close"
waitClockEnd 10

step "Start with a position on no monitor stored, and no compositing manager"
sed -i -e 's/^PosLeft=.*/PosLeft=5000/' -e 's/^PosTop=.*/PosTop=3000/' "$settingsFile"
kill "$compositorPid"
wait "$compositorPid" 2>/dev/null || true
compositorPid=""
sleep 0.5
: >"$work/clock.log"
startClock
# Without translucency every pixel that is not transparent shows its premultiplied colour as it is.
over=0
alpha=${alphaOfTransparency[3]}
waitScreen no-compositor 20 "$x0" "$y0" "$alpha" 0 clockShown
step "  the clock shows at the top right corner ($x0, $y0), cut to its shape: $lastCounts"
[ "$(grep -c 'no compositing manager' "$work/clock.log")" -eq 1 ] ||
  fail "the missing compositing manager is not said once: $(cat "$work/clock.log")"
step "  $(cat "$work/clock.log")"
kill -INT "$clockPid"
waitClockEnd 10 "SIGINT"
expectSettings PosLeft="$x0" PosTop="$y0"

step "At 200 %: the display's Xft.dpi 192"
echo 'Xft.dpi: 192' | xrdb -merge
: >"$work/clock.log"
startClock
waitClockSide 392 "at 192 dpi"
kill -TERM "$clockPid"
waitClockEnd 10 "SIGTERM"

step "A desktop that scales through XSETTINGS: 200 %, then 150 % and 100 % while the clock runs"
echo 'Xft.dpi: 96' | xrdb -merge
# GNOME's way at 200 %: a window scaling factor of 2, the unscaled resolution 96, Xft/DPI 192.
printf 'Gdk/WindowScalingFactor 2\nGdk/UnscaledDPI 98304\nXft/DPI 196608\n' >"$work/xsettingsd.conf"
xsettingsd -c "$work/xsettingsd.conf" >"$work/xsettingsd.log" 2>&1 &
xsettingsdPid=$!
sleep 1
startClock
waitClockSide 392 "at the start under a 200 % desktop"
place=$(visibleClockWindow)
for change in "147456 294" "98304 196"; do
  read -r xftDpi side <<<"$change"
  printf 'Gdk/WindowScalingFactor 1\nXft/DPI %s\n' "$xftDpi" >"$work/xsettingsd.conf"
  kill -HUP "$xsettingsdPid"
  waitClockSide "$side" "after Xft/DPI $((xftDpi / 1024))"
  [ "${geometry% * *}" = "${place% * *}" ] || fail "the clock moved as it was scaled: $geometry, from $place"
done
kill -TERM "$clockPid"
waitClockEnd 10 "SIGTERM"

step "PASS in $((SECONDS - started)) s; screenshots in $work/shots"
