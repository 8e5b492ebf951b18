# What the end-to-end scripts share, sourced by them: reporting with screenshots, a virtual display
# of their own, the Wine prefix and its wineserver, the clock's process, its settings in the
# registry, and the mouse and the keyboard on its window and menu.
#
# The sourcing script sets, before it calls any of these:
#   work           the folder of the run (shots/ and clock.log go there)
#   started        $SECONDS at the start, for the times of the log
#   exe, loader    the clock's executable and the Wine loader that starts it
#   wine           the wine64 that initialises the prefix and runs reg
#   desktopColour  the colour of the virtual display's root window
# and exports WINEPREFIX. cleanup, its EXIT trap, stops the clock, the wineserver and the display.
wineserver=/usr/lib/wine/wineserver
settingsKey='HKCU\Software\Quorvane\Lumidal\Settings'

# ---------------------------------------------------------------------------------------------
# Reporting

step() { printf '[%3ds] %s\n' $((SECONDS - started)) "$*"; }

shotCount=0
lastShot=""
# shoot NAME: a screenshot of the whole display into WORK_DIR/shots.
shoot() {
  shotCount=$((shotCount + 1))
  lastShot=$(printf '%s/shots/%02d-%s.png' "$work" "$shotCount" "$1")
  import -window root "$lastShot"
}

fail() {
  echo "FAIL: $*" >&2
  echo "Screenshots of this run (the last one is the screen at the failure):" >&2
  ls -1 "$work"/shots/*.png 2>/dev/null | sed 's/^/  /' >&2 || true
  echo "The program's output: $work/clock.log" >&2
  exit 1
}

# ---------------------------------------------------------------------------------------------
# The display, the Wine prefix, and what is stopped at the end

xvfbPid=""
clockPid=""
cleanup() {
  if [ -n "$clockPid" ]; then kill "$clockPid" 2>/dev/null || true; fi
  "$wineserver" -k >/dev/null 2>&1 || true
  if [ -n "$xvfbPid" ]; then kill "$xvfbPid" 2>/dev/null || true; wait "$xvfbPid" 2>/dev/null || true; fi
}

# A display of our own, so that no other test's window is in the screenshots. Xvfb picks a free
# display number itself and writes it to the file. Without -noreset the server would reset, and
# forget the desktop colour, whenever its last client leaves.
startDisplay() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfbPid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start (see $work/xvfb.log)"
  export DISPLAY=":$(cat "$work/display")"
  read -r screenWidth screenHeight < <(xdotool getdisplaygeometry)
  xsetroot -solid "$desktopColour"
}

# One wineserver for the whole run; the new prefix is initialised once, up front. The clock's
# windows are left unmanaged, as on a display without window manager they had better be: a managed
# window makes Wine wait for a window manager's answer that never comes (2 s on each hide; the
# "StayOnTop" command took 3 s), which only slows the run down.
startWine() {
  mkdir -p "$WINEPREFIX"
  "$wineserver" -p
  "$wine" wineboot >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\AppDefaults\lumidal.exe\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
}

# winePath FILE: the file's path as Windows programs under Wine see it.
winePath() { echo "Z:${1//\//\\}"; }

# ---------------------------------------------------------------------------------------------
# The program

startClock() {
  (cd "$(dirname "$exe")" && exec "$loader" "$exe") >>"$work/clock.log" 2>&1 &
  clockPid=$!
}

clockRunning() {
  local state
  state=$(ps -o stat= -p "$clockPid" 2>/dev/null) || return 1
  [[ $state != Z* ]]
}

# waitClockEnd SECONDS [WHY]: the program ends, with exit code 0, within the time after WHY
# ("Close" unless told).
waitClockEnd() {
  local deadline=$((SECONDS + $1)) code=0
  while clockRunning; do
    [ $SECONDS -lt $deadline ] || { shoot still-running; fail "the program still runs $1 s after ${2:-\"Close\"}"; }
    sleep 0.1
  done
  wait "$clockPid" || code=$?
  clockPid=""
  [ $code -eq 0 ] || fail "the program ended with exit code $code"
}

# ---------------------------------------------------------------------------------------------
# The screen

# The clock's position as the screen shows it, for the log: everything that is not desktop lies
# in a 176 x 176 box 10 pixels inside the window.
seenPosition() {
  local box
  box=$(convert "$1" -bordercolor "$desktopColour" -border 1 -format '%@' info: 2>/dev/null)
  if [[ $box =~ ^176x176\+([0-9]+)\+([0-9]+)$ ]]; then
    echo "($((BASH_REMATCH[1] - 1 - 10)), $((BASH_REMATCH[2] - 1 - 10)))"
  else
    echo "nowhere (the area that is not desktop is $box)"
  fi
}

# ---------------------------------------------------------------------------------------------
# The registry

# readValues KEY: the key's values into `setting` (name -> "TYPE VALUE"), DWORDs as signed
# decimal numbers.
declare -A setting
readValues() {
  setting=()
  local name type value
  while read -r name type value; do
    case "$type" in
      REG_DWORD)
        value=$((value))
        [ "$value" -lt 2147483648 ] || value=$((value - 4294967296))
        setting[$name]="REG_DWORD $value" ;;
      REG_*) setting[$name]="$type $value" ;;
    esac
  done < <("$wine" reg query "$1" 2>/dev/null | tr -d '\r')
}

# valuesAre KEY NAME=VALUE...: true when each DWORD value of the key is as given; NAME=absent for
# a missing value, NAME=REG_SZ:TEXT for a string. The first mismatch goes into `mismatch`.
valuesAre() {
  local key=$1 pair name want got
  shift
  readValues "$key"
  for pair in "$@"; do
    name=${pair%%=*}
    want=${pair#*=}
    got=${setting[$name]:-absent}
    case "$want" in
      absent) ;;
      REG_SZ:*) want="REG_SZ ${want#REG_SZ:}" ;;
      *) want="REG_DWORD $want" ;;
    esac
    [ "$got" = "$want" ] || { mismatch="$key: $name is '$got', expected '$want'"; return 1; }
  done
}

settingsAre() { valuesAre "$settingsKey" "$@"; }

keyExists() { "$wine" reg query "$1" >/dev/null 2>&1; }

# expectSettings NAME=VALUE...: as settingsAre, within 5 s: a menu command writes its setting
# after its menu has closed.
expectSettings() {
  local deadline=$((SECONDS + 5))
  until settingsAre "$@"; do
    [ $SECONDS -lt $deadline ] || fail "$mismatch"
    sleep 0.2
  done
  step "  registry: $*"
}

# ---------------------------------------------------------------------------------------------
# The mouse and the menu

visibleWindows() { { xdotool search --onlyvisible --name '' 2>/dev/null || true; } | wc -l; }
windowVisible() { { xdotool search --onlyvisible --name '' 2>/dev/null || true; } | grep -qx "$1"; }

# visibleClockWindow: "X Y WIDTH HEIGHT" of the clock's window (its text is "Lumidal") while it is
# shown; fails when it is not.
visibleClockWindow() {
  local id
  id=$(xdotool search --onlyvisible --name '^Lumidal$' 2>/dev/null | head -n 1) && [ -n "$id" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# waitWindows -ge|-le COUNT SECONDS: true once at least (-ge) or at most (-le) COUNT windows are
# visible.
waitWindows() {
  local deadline=$((SECONDS + $3))
  until [ "$(visibleWindows)" "$1" "$2" ]; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# drag FROMX FROMY DX DY: presses the left button at the point, moves in steps, releases.
drag() {
  local x=$1 y=$2 dx=$3 dy=$4 i steps=10
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for i in $(seq $steps); do
    xdotool mousemove $((x + dx * i / steps)) $((y + dy * i / steps))
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1
}

# The menu's rows as the keyboard reaches them: Down from no selection selects the first item;
# Right opens a submenu with its first item selected; Down skips separators.
declare -A menuRow=(
  [Quorvane Desktop Clock]=1 [Options]=2 [Transparency]=3 [HandColor]=4 [Close]=5
  [Options/Autostart]=0 [Options/Glass Effect]=1 [Options/StayOnTop]=2 [Options/OnDesktop]=3
  [Transparency/0 %]=0 [Transparency/20 %]=1 [Transparency/40 %]=2 [Transparency/60 %]=3 [Transparency/80%]=4
  [HandColor/Black]=0 [HandColor/Gray]=1 [HandColor/White]=2 [HandColor/Lime]=3 [HandColor/Blue]=4
)

repeatKey() { local i; for i in $(seq "$2"); do xdotool key "$1"; done; }

# choose X Y "Submenu/Item" | "Item": right-clicks the clock at (X, Y), chooses the item with the
# keyboard, and returns once the menu has closed.
choose() {
  local x=$1 y=$2 path=$3 base
  base=$(visibleWindows)
  xdotool mousemove "$x" "$y" click 3
  waitWindows -ge $((base + 1)) 3 || { shoot no-menu; fail "no menu opened on a right click at ($x, $y)"; }
  repeatKey Down "${menuRow[${path%%/*}]}"
  if [[ $path == */* ]]; then
    xdotool key Right
    waitWindows -ge $((base + 2)) 3 || { shoot no-submenu; fail "the submenu ${path%%/*} did not open"; }
    repeatKey Down "${menuRow[$path]}"
  fi
  shoot "menu-${path//[^A-Za-z0-9]/_}"
  xdotool key Return
  waitWindows -le "$base" 5 || { shoot menu-open; fail "the menu did not close after choosing $path"; }
  step "  chose \"$path\""
}
