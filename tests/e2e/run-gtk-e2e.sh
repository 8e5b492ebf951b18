#!/usr/bin/env bash
# The native clock tried end to end: build/native/app/lumidal on a virtual display of its own with
# a window manager that follows the EWMH conventions (openbox) and a compositing manager
# (xcompmgr), driven with the mouse and the keyboard through xdotool, watched through screenshots
# and xprop, and checked against its settings file.
#
#   tests/e2e/run-gtk-e2e.sh LUMIDAL WORK_DIR [SCENARIO...]
#   tests/e2e/run-gtk-e2e.sh --list
#
# It runs the named scenarios (--list lists them), or all of them in order, as CTest does; each
# sets up what it needs (the settings file, the clock, the desktop's scale and compositing manager)
# itself. WORK_DIR receives the clock's configuration folder (XDG_CONFIG_HOME), the program's output
# and the screenshots; they stay after the run, and their paths are printed when a check fails.
#
# The compositing manager lays each premultiplied pixel of the clock over the desktop, as Windows
# does: pixels of alpha 0 add their colour (so the glass shows), translucent ones let the desktop
# through. Without a root image xcompmgr paints the desktop grey (128, 128, 128); the root window
# gets the same colour, so that the desktop looks the same with the compositing manager and
# without it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e-lib.sh
source "$here/e2e-lib.sh"

scenarios=(
  "first-start      nothing stored: fades in at the top right, glass, black hands, below and sticky, unfocused"
  "click-through    a right click on a transparent corner goes to the desktop"
  "drag             a drag with the left button moves the clock and stores its place"
  "menu-options     Glass Effect (brighter with it), 60 %, White, StayOnTop and OnDesktop: shown and stored"
  "autostart        Autostart writes the XDG autostart entry that starts this program, and removes it"
  "web-page         the default browser gets https://www.quorvane.com"
  "restart          stored place and options shown; Close ends the clock, the next start brings them back"
  "one-clock        a second start while the clock runs ends at once and leaves one clock"
  "session-end      a move by the window manager is stored at once, and again at SIGTERM"
  "wrong-type       Glass stored as a text: the message in a box; the clock starts; Glass Effect stores it"
  "off-screen       a stored place on no monitor: the clock starts at the top right corner"
  "no-compositor    no compositing manager: the clock as a shape, said once; SIGINT stores its place"
  "scale-xft-dpi    at the display's Xft.dpi 192 the window is 392 pixels a side"
  "scale-xsettings  XSETTINGS at 200 %, then 150 % and 100 % while it runs: 392, 294, 196 pixels, in place"
  "time-zone        /etc/localtime rewritten while the clock runs: the hands show the new zone within 2 s"
  "hidden           minimised, then under the X screen saver: no wakeup in 20 s; seen again, the right second"
  "sizes            each size from the menu: 147, 196, 245, 294, 392 pixels a side, in place, stored"
  "locked           Lock Position: a drag moves neither the clock nor its stored place"
  "second-hand      Second Hand off: no second hand on the screen, and no wakeup but on the minute"
  "hover-date       the pointer resting on the clock shows a tooltip beside it"
  "zone-menu        Time Zone from the menu: the hands at the zone's hour, stored, again at the next start"
  "several-clocks   New Clock beside the first, its own Time Zone, both again at the next start; Remove Clock forgets it"
  "desktop-openbox  openbox and xcompmgr: OnDesktop in place, the placements keep their hints, 200 % stored"
  "desktop-xfwm4    the same under xfwm4 with xfdesktop (Xfce's desktop)"
  "desktop-mutter   the same under mutter (GNOME's window manager on X11) with a wallpaper window"
  "desktop-kwin     the same under kwin_x11 (KDE Plasma's) with a wallpaper window"
  "full-screen      openbox and xfwm4: a full-screen window hides a StayOnTop clock with Hide for Full Screen"
)

usage() { echo "usage: $0 LUMIDAL WORK_DIR [SCENARIO...] | --list" >&2; exit 2; }
[ "${1:-}" != --list ] || { listScenarios; exit 0; }
[ $# -ge 2 ] || usage
program=$(realpath "$1")
# The stand-in of a desktop shell's wallpaper window (tests/e2e/WallpaperWindow.c).
wallpaperProgram=${LUMIDAL_E2E_WALLPAPER:-$(dirname "$program")/../tests/e2e/test-window}
# The zone table the build wrote beside the program (the menu's "Time Zone" lists it).
zoneTable=${LUMIDAL_E2E_ZONE_TABLE:-$(dirname "$program")/ZoneTableData.cpp}
work=$(realpath -m "$2")
shift 2
checkScenarios "$@"
assets="$here/../../assets"
desktopColour='#808080'
desktop='128 128 128'
over=1
clockSize=196
frameWait=6
wrongGlass=yes

vdNeed Xvfb xsetroot xrdb xset xdotool xprop xwininfo import convert awk openbox xcompmgr xsettingsd unshare xfwm4 \
  xfdesktop mutter kwin_x11 wmctrl xlogo || exit 1
[ -x "$program" ] || { echo "e2e: $program is missing" >&2; exit 1; }
[ -x "$wallpaperProgram" ] || { echo "e2e: $wallpaperProgram is missing" >&2; exit 1; }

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

# What is stopped at the end: the clock, then the display with its managers.
cleanup() {
  if [ -n "$clockPid" ]; then kill "$clockPid" 2>/dev/null || true; wait "$clockPid" 2>/dev/null || true; fi
  stopVirtualDisplay
}
trap cleanup EXIT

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

# dismissErrorBox: the message box of the start comes, captioned with the application's title, and
# says what the registry says of a value of the wrong type; Return closes it.
dismissErrorBox() {
  local box="" deadline=$((SECONDS + 20))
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
}

# ---------------------------------------------------------------------------------------------
# The settings file

settingsAre() { fileSettingsAre "$@"; }
clockStored() { fileClockStored "$@"; }
storeSettings() { storeFileSettings "$@"; }

# handGrey GREY ALPHA: as a compositing manager lays the frame over the desktop.
handGrey() { composedHandGrey "$@"; }

# waitFadeIn X Y ALPHA: the clock appears at (X, Y) and fades in: at least one screenshot shows it
# at an alpha well below ALPHA before it shows at ALPHA. The fade takes under 2 s, so the window
# area is captured as fast as it goes, from its first pixel that is not desktop for 30 captures,
# and measured afterwards up to the first capture near ALPHA.
waitFadeIn() {
  local x=$1 y=$2 alpha=$3 deadline=$((SECONDS + 20)) n=0 shown=0 crop seen=()
  rm -f "$work"/shots/fade-*.png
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
# The scenarios

scenario_first_start() {
  local active
  storeSettings
  startClock
  look 1 0
  waitFadeIn "$x0" "$y0" "$alpha"
  expectFirstStart 5
  # OnDesktop is on unless stored otherwise: below the windows and on every workspace.
  expectState SKIP_TASKBAR SKIP_PAGER BELOW STICKY -- ABOVE
  active=$(xprop -root _NET_ACTIVE_WINDOW)
  [[ ${active,,} != *"$(printf '0x%x' "$(clockWindow)")"* ]] || fail "the clock took the focus: $active"
  ! grep -q 'compositing' "$work/clock.log" || fail "the clock says there is no compositing manager: $(cat "$work/clock.log")"
  closeClock "$x0" "$y0"
}

scenario_click_through() {
  local clockWindows before
  storeSettings
  look 1 0
  startClock
  waitScreen started 20 "$x0" "$y0" "$alpha" "$level" clockShown
  before=$(visibleWindows)
  # openbox answers it with its own menu; the clock's menu would be a window of the clock's class.
  xdotool mousemove $((x0 + 4)) $((y0 + 4)) click 3
  sleep 1
  clockWindows=$(xdotool search --onlyvisible --class '^lumidal$' 2>/dev/null | wc -l)
  [ "$clockWindows" -eq 1 ] || { shoot corner-menu; fail "a click on the clock's transparent corner opened its menu"; }
  # The desktop's menu closes before the clock's is opened, which is counted as a window more.
  xdotool key Escape
  waitWindows -le "$before" 5 || { shoot desktop-menu; fail "the desktop's menu is still open after Escape"; }
  closeClock "$x0" "$y0"
}

scenario_menu_options() {
  local glassLight
  startAt "$x1" "$y1" glassShown handsShown
  glassLight=$light
  expectGlassOff "$x1" "$y1"
  [ "$glassLight" -gt $((light + 20)) ] ||
    fail "the dial under the glass is not brighter with the glass (mean $glassLight) than without it (mean $light)"
  step "  brightness under the glass $glassLight with it, $light without"
  expectTransparency60 "$x1" "$y1"
  expectWhiteHands "$x1" "$y1"
  # StayOnTop, then OnDesktop, then StayOnTop: each excludes the other.
  expectStayOnTop "$x1" "$y1"
  expectState ABOVE -- BELOW STICKY
  chooseOn "$x1" "$y1" "Options/OnDesktop"
  expectSettings StayOnTop=0 OnDesktop=1
  expectState BELOW STICKY -- ABOVE
  chooseOn "$x1" "$y1" "Options/StayOnTop"
  expectSettings StayOnTop=1 OnDesktop=0
  expectState ABOVE -- BELOW STICKY
  closeClock "$x1" "$y1"
}

scenario_autostart() {
  rm -f "$autostartFile"
  startAt "$x1" "$y1"
  chooseOn "$x1" "$y1" "Options/Autostart"
  [ -f "$autostartFile" ] || fail "no autostart entry at $autostartFile"
  grep -qx "Exec=\"$program\"" "$autostartFile" || fail "the autostart entry does not start $program: $(cat "$autostartFile")"
  step "  $autostartFile: $(grep '^Exec=' "$autostartFile")"
  chooseOn "$x1" "$y1" "Options/Autostart"
  [ ! -e "$autostartFile" ] || fail "the autostart entry is still there"
  closeClock "$x1" "$y1"
}

scenario_web_page() {
  local deadline
  rm -f "$work/browser.ran"
  startAt "$x1" "$y1"
  chooseOn "$x1" "$y1" "Quorvane Desktop Clock"
  deadline=$((SECONDS + 10))
  until [ -s "$work/browser.ran" ]; do
    [ $SECONDS -lt $deadline ] || fail "the default browser was not started"
    sleep 0.2
  done
  [ "$(cat "$work/browser.ran")" = "https://www.quorvane.com" ] || fail "the browser was given: $(cat "$work/browser.ran")"
  step "  the browser got $(cat "$work/browser.ran")"
  closeClock "$x1" "$y1"
}

scenario_restart() {
  expectRestart
  expectState ABOVE -- BELOW STICKY
  closeClock "$x1" "$y1"
}

scenario_session_end() {
  local x2=100 y2=150
  storeSettings PosLeft="$x1" PosTop="$y1" "${changedOptions[@]}"
  look 3 255
  startClock
  waitScreen started 20 "$x1" "$y1" "$alpha" "$level" clockShown
  xdotool windowmove "$(clockWindow)" "$x2" "$y2"
  waitScreen moved 5 "$x2" "$y2" "$alpha" "$level" clockShown
  expectSettings PosLeft="$x2" PosTop="$y2"
  step "  moved by the window manager to ($x2, $y2), and stored"
  # The place stored at the session's end is the window's, whatever the file says meanwhile.
  storeSettings PosLeft="$x1" PosTop="$y1" "${changedOptions[@]}"
  kill -TERM "$clockPid"
  waitClockEnd 10 "SIGTERM"
  expectSettings PosLeft="$x2" PosTop="$y2"
}

scenario_no_compositor() {
  stopCompositor || fail "xcompmgr did not stop"
  # Without translucency every pixel that is not transparent shows its premultiplied colour as it is.
  over=0
  startOffScreen no-compositor
  [ "$(grep -c 'no compositing manager' "$work/clock.log")" -eq 1 ] ||
    fail "the missing compositing manager is not said once: $(cat "$work/clock.log")"
  step "  cut to its shape; $(cat "$work/clock.log")"
  kill -INT "$clockPid"
  waitClockEnd 10 "SIGINT"
  expectSettings PosLeft="$x0" PosTop="$y0"
  over=1
  startCompositor || fail "xcompmgr did not start again"
}

scenario_scale_xft_dpi() {
  storeSettings
  echo 'Xft.dpi: 192' | xrdb -merge
  startClock
  waitClockSide 392 "at 192 dpi"
  kill -TERM "$clockPid"
  waitClockEnd 10 "SIGTERM"
  xrdb -remove
}

scenario_scale_xsettings() {
  local place change xftDpi side xsettingsd
  storeSettings
  echo 'Xft.dpi: 96' | xrdb -merge
  # GNOME's way at 200 %: a window scaling factor of 2, the unscaled resolution 96, Xft/DPI 192.
  printf 'Gdk/WindowScalingFactor 2\nGdk/UnscaledDPI 98304\nXft/DPI 196608\n' >"$work/xsettingsd.conf"
  startOnDisplay xsettingsd xsettingsd -c "$work/xsettingsd.conf"
  xsettingsd=$startedPid
  sleep 1
  startClock
  waitClockSide 392 "at the start under a 200 % desktop"
  place=$(visibleClockWindow)
  for change in "147456 294" "98304 196"; do
    read -r xftDpi side <<<"$change"
    printf 'Gdk/WindowScalingFactor 1\nXft/DPI %s\n' "$xftDpi" >"$work/xsettingsd.conf"
    kill -HUP "$xsettingsd"
    waitClockSide "$side" "after Xft/DPI $((xftDpi / 1024))"
    [ "${geometry% * *}" = "${place% * *}" ] || fail "the clock moved as it was scaled: $geometry, from $place"
  done
  kill -TERM "$clockPid"
  waitClockEnd 10 "SIGTERM"
  stopOnDisplay xsettingsd
  xrdb -remove
}

# The clock's own /etc/localtime, in a mount namespace of its own, with TZ unset: the file is
# rewritten in place (as a package update or a settings tool leaves it) from one fixed zone to
# another whose hour hand lies a quarter of the dial or more away. Needs root, for the namespace
# and the bind mount.
scenario_time_zone() {
  local zone="$work/localtime" zones from to
  if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null || [ ! -e /etc/localtime ]; then
    step "  SKIPPED: a mount namespace of its own (unshare -m) and /etc/localtime to bind over need root"
    return 0
  fi
  zones=$(twoZones) || fail "no two zones whose hour hands lie apart from each other and from the minute hand"
  read -r from to <<<"$zones"
  cp "/usr/share/zoneinfo/$from" "$zone"
  storeSettings
  look 1 0
  # The shell and unshare each hand their process on to the next (exec): clockPid is the clock's.
  (
    unset TZ
    exec unshare -m sh -c 'mount --bind "$1" /etc/localtime && exec "$2"' sh "$zone" "$program"
  ) >>"$work/clock.log" 2>&1 &
  clockPid=$!
  waitScreen started 20 "$x0" "$y0" "$alpha" "$level" clockShown
  expectHourHand "$from" "$to" "$x0" "$y0" 3
  # Overwritten in place without being emptied first, so that the clock never reads an empty file
  # (the zone files of whole hours have the same size or nearly: the end is cut after).
  dd if="/usr/share/zoneinfo/$to" of="$zone" conv=notrunc status=none
  truncate -s "$(stat -c %s "/usr/share/zoneinfo/$to")" "$zone"
  expectHourHand "$to" "$from" "$x0" "$y0" 2
  closeClock "$x0" "$y0"
}

# Out of sight the clock neither draws nor wakes; back in sight it shows the time at once.
scenario_hidden() {
  local window
  # An ordinary window, which the window manager minimises (one on the desktop it does not).
  storeSettings OnDesktop=0
  look 1 0
  startClock
  waitScreen started 20 "$x0" "$y0" "$alpha" "$level" clockShown
  window=$(clockWindow)
  xdotool windowminimize "$window"
  deadline=$((SECONDS + 5))
  while windowVisible "$window"; do
    [ $SECONDS -lt $deadline ] || fail "the clock was not minimised"
    sleep 0.1
  done
  sleep 1
  expectQuiet 20 "minimised"
  xdotool windowactivate "$window" 2>/dev/null || true
  expectSecondHand "$x0" "$y0" "shown again"
  xset s activate
  sleep 1
  expectQuiet 20 "under the screen saver"
  xset s reset
  expectSecondHand "$x0" "$y0" "after the screen saver"
  closeClock "$x0" "$y0"
}

scenario_second_hand() {
  local wakeups
  startAt 300 200
  expectNoSecondHand 300 200
  # Woken on the minute only: at most once in 30 s, whatever the second it starts at.
  wakeups=$(procWakeups "$clockPid")
  sleep 30
  wakeups=$(($(procWakeups "$clockPid") - wakeups))
  [ "$wakeups" -le 1 ] || fail "without the second hand the clock woke up $wakeups times in 30 s"
  step "  $wakeups wakeup in 30 s"
  closeClock 300 200
}

# The tooltip is a window of its own, of the tooltip type, shown once the pointer rests.
scenario_hover_date() {
  local tip="" window deadline
  startAt 300 200
  xdotool mousemove 480 300
  deadline=$((SECONDS + 5))
  while [ -z "$tip" ]; do
    for window in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
      ! xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP || tip=$window
    done
    [ -n "$tip" ] && break
    [ $SECONDS -lt $deadline ] || { shoot no-tooltip; fail "no tooltip while the pointer rests on the clock"; }
    sleep 0.2
  done
  shoot hover-date
  step "  a tooltip beside the pointer: $(xdotool getwindowgeometry "$tip" | tail -n 2 | tr -s '\n ' ' ')"
  pointerAway
  closeClock 300 200
}

# ---------------------------------------------------------------------------------------------
# The desktops people run: openbox with xcompmgr on a bare desktop, Xfce's xfwm4 with its real
# desktop (xfdesktop), GNOME's mutter and KDE Plasma's kwin each with a stand-in of its shell's
# wallpaper window, all in the desktop's colour.

# useDesktop openbox|xfwm4|mutter|kwin: that desktop in place of the display's openbox and xcompmgr.
useDesktop() {
  [ "$1" != openbox ] || return 0
  stopCompositor || fail "xcompmgr did not stop"
  stopWm
  startWm "$1" || fail "$1 did not start"
  case "$1" in
    xfwm4) startXfdesktop "${desktopColour#\#}" || fail "xfdesktop did not start" ;;
    *) startWallpaper "$wallpaperProgram" "${desktopColour#\#}" || fail "the wallpaper window did not start" ;;
  esac
}

# leaveDesktop openbox|xfwm4|mutter|kwin: openbox and xcompmgr again.
leaveDesktop() {
  [ "$1" != openbox ] || return 0
  stopOnDisplay wallpaper
  stopWm
  startWm openbox || fail "openbox did not start again"
  startCompositor || fail "xcompmgr did not start again"
}

# stackedBelow LOWER UPPER: the window LOWER is below UPPER in the window manager's stacking order.
stackedBelow() {
  local stacking
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING)
  [[ ${stacking,,} =~ $(printf '0x%x' "$1").*$(printf '0x%x' "$2") ]]
}

# expectStateHolds HAS... -- HASNOT...: as expectState, and still so half a second later (a window
# manager may take a state away after it has shown it).
expectStateHolds() {
  expectState "$@"
  sleep 0.5
  expectState "$@"
}

# expectPlacementsKeepHints WM: StayOnTop, neither, OnDesktop from the menu, three times over: each
# stored, each in its layer (above the windows, among them, below them), and the clock without a
# taskbar or pager entry all along.
expectPlacementsKeepHints() {
  local round
  for round in 1 2 3; do
    chooseOn "$x0" "$y0" "Options/StayOnTop"
    expectSettings StayOnTop=1 OnDesktop=0
    expectStateHolds SKIP_TASKBAR SKIP_PAGER ABOVE -- BELOW
    chooseOn "$x0" "$y0" "Options/StayOnTop"
    expectSettings StayOnTop=0 OnDesktop=0
    expectStateHolds SKIP_TASKBAR SKIP_PAGER -- ABOVE BELOW
    chooseOn "$x0" "$y0" "Options/OnDesktop"
    expectSettings StayOnTop=0 OnDesktop=1
    expectStateHolds SKIP_TASKBAR SKIP_PAGER BELOW STICKY -- ABOVE
    waitScreen "placed-$round" 5 "$x0" "$y0" "$alpha" "$level" clockShown
  done
  step "  $1: three rounds of StayOnTop, neither and OnDesktop, each with its hints"
}

# expectGrownPlaceStored: Size 200 % at the right edge: where the window manager puts the grown
# window (kwin and mutter move it back onto the screen) is the place stored, before any "Close".
expectGrownPlaceStored() {
  local x y deadline
  chooseOn "$x0" "$y0" "Size/200 %"
  waitClockSide 392 "at 200 %"
  sleep 1
  geometry=$(visibleClockWindow)
  read -r x y _ <<<"$geometry"
  if [ "$x" -ne "$x0" ] || [ "$y" -ne "$y0" ]; then
    expectSettings PosLeft="$x" PosTop="$y"
    step "  the window manager moved the grown clock to ($x, $y), which is stored"
  else
    step "  the window manager left the grown clock at ($x, $y)"
  fi
  chooseOnSide "$x" "$y" 392 Close
  waitClockEnd 10
  expectSettings PosLeft="$x" PosTop="$y" Size=200
}

# expectOnDesktop WM: the first start (OnDesktop) on that desktop: translucent over the wallpaper,
# without a taskbar or pager entry, above the wallpaper after a click on it, below an ordinary
# window, shown while the desktop is, below the window again after; then the placements and the
# grown clock.
expectOnDesktop() {
  local clock window
  storeSettings
  look 1 0
  startClock
  # The transparent corners show the wallpaper's colour: a window drawn opaque would show black.
  waitScreen "$1-first" 20 "$x0" "$y0" "$alpha" "$level" clockShown
  clock=$(clockWindow)
  expectStateHolds SKIP_TASKBAR SKIP_PAGER BELOW STICKY -- ABOVE
  step "  $1: $(xprop -id "$clock" _NET_WM_WINDOW_TYPE); translucent over the wallpaper: $lastCounts"
  xdotool mousemove 300 700 click 1
  sleep 1
  pointerAway
  waitScreen "$1-wallpaper-clicked" 5 "$x0" "$y0" "$alpha" "$level" clockShown
  step "  $1: still above the wallpaper after a click on it"
  startOnDisplay xlogo xlogo -geometry 300x300+$((x0 - 50))+0
  window=$(xdotool search --sync --onlyvisible --class '^xlogo$' | head -n 1)
  waitScreen "$1-covered" 5 "$x0" "$y0" "$alpha" "$level" clockGone
  stackedBelow "$clock" "$window" || fail "$1: the clock is not below the window: $(xprop -root _NET_CLIENT_LIST_STACKING)"
  wmctrl -k on
  waitScreen "$1-desktop-shown" 5 "$x0" "$y0" "$alpha" "$level" clockShown
  wmctrl -k off
  waitScreen "$1-windows-back" 5 "$x0" "$y0" "$alpha" "$level" clockGone
  step "  $1: below an ordinary window, shown while the desktop is shown, below the window again after"
  stopOnDisplay xlogo
  expectPlacementsKeepHints "$1"
  expectGrownPlaceStored
}

scenario_desktop_openbox() { expectOnDesktop openbox; }

desktopScenario() {
  useDesktop "$1"
  expectOnDesktop "$1"
  leaveDesktop "$1"
}
scenario_desktop_xfwm4() { desktopScenario xfwm4; }
scenario_desktop_mutter() { desktopScenario mutter; }
scenario_desktop_kwin() { desktopScenario kwin; }

# expectFullScreenSteps WM: a StayOnTop clock with "Hide for Full Screen", and an ordinary window
# made full-screen over it: the clock leaves the screen and neither wakes nor draws for 20 s; the
# window leaves full screen: the clock is back, on top, within a second, with the right second.
# Without the option the clock stays on the screen, on top, ticking (openbox stacks an active
# full-screen window above the windows kept on top).
expectFullScreenSteps() {
  local window deadline wakeups back
  storeSettings PosLeft=300 PosTop=200 StayOnTop=1 OnDesktop=0 HideForFullScreen=1
  look 1 0
  startClock
  waitScreen "$1-started" 20 300 200 "$alpha" "$level" clockShown
  startOnDisplay xlogo xlogo -geometry 200x150+600+600
  window=$(xdotool search --sync --onlyvisible --class '^xlogo$' | head -n 1)
  xdotool windowactivate --sync "$window"
  wmctrl -i -r "$window" -b add,fullscreen
  deadline=$((SECONDS + 5))
  while visibleClockWindow >/dev/null; do
    [ $SECONDS -lt $deadline ] || { shoot "$1-full-screen"; fail "$1: the clock stays on the screen over a full-screen window"; }
    sleep 0.1
  done
  shoot "$1-full-screen"
  expectQuiet 20 "$1: hidden for a full-screen window"
  wmctrl -i -r "$window" -b remove,fullscreen
  back=$(date +%s%N)
  deadline=$((SECONDS + 2))
  until visibleClockWindow >/dev/null; do
    [ $SECONDS -lt $deadline ] || { shoot "$1-not-back"; fail "$1: the clock's window is not shown again: $(xprop -id "$window" _NET_WM_STATE) $(xprop -root _NET_ACTIVE_WINDOW)"; }
    sleep 0.05
  done
  step "  $1: the clock's window shown again $((($(date +%s%N) - back) / 1000000)) ms after the window left full screen"
  waitScreen "$1-back" 2 300 200 "$alpha" "$level" clockShown
  expectSecondHand 300 200 "$1: back after full screen"
  expectState ABOVE -- BELOW
  # Without the option: above the full-screen window, ticking.
  chooseOn 300 200 "Options/Hide for Full Screen"
  expectSettings HideForFullScreen=0
  xdotool windowactivate --sync "$window"
  wmctrl -i -r "$window" -b add,fullscreen
  sleep 1
  visibleClockWindow >/dev/null || { shoot "$1-covered"; fail "$1: without the option the clock left the screen"; }
  wakeups=$(procWakeups "$clockPid")
  sleep 2
  [ "$(procWakeups "$clockPid")" -gt "$wakeups" ] || fail "$1: without the option the clock stopped ticking"
  step "  $1: without the option the clock stays on the screen, on top (where $1 puts it: $(stackedBelow "$window" "$(clockWindow)" && echo above || echo below) the full-screen window), ticking"
  stopOnDisplay xlogo
  kill -TERM "$clockPid"
  waitClockEnd 10 SIGTERM
}

scenario_full_screen() {
  expectFullScreenSteps openbox
  useDesktop xfwm4
  expectFullScreenSteps xfwm4
  leaveDesktop xfwm4
}

# ---------------------------------------------------------------------------------------------
# The run

startDisplay --wm openbox --compositor xcompmgr
makeReference
step "display $DISPLAY (${screenWidth}x$screenHeight) with openbox and xcompmgr"
runScenarios "$@"
step "PASS in $((SECONDS - started)) s; screenshots in $work/shots"
