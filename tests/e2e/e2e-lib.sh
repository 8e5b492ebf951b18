# What the end-to-end scripts share (sourced by run-e2e.sh and run-gtk-e2e.sh): reporting, a
# virtual display of the test's own, screenshots compared with the artwork (clock-pixels.awk), the
# mouse and the menu, the wait for stored settings.
#
# The script that sources it sets: work (its work folder, with shots/ made), here (this folder),
# assets, desktopColour and desktop (the desktop's colour as "#RRGGBB" and as "R G B"), clockSize,
# clockPid, started (its start, in $SECONDS), over (1 when a compositing manager lays the clock
# over the desktop; see clock-pixels.awk), and defines settingsAre NAME=VALUE... (true when the
# stored settings are as given; the first mismatch goes into `mismatch`).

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
# The program, started by the script as clockPid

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

# expectOneClock X Y: starts the program again while the clock at (X, Y) runs; the new start ends
# at once with status 0 and leaves the running clock, the only one, ticking. startClock is the
# script's own.
expectOneClock() {
  local firstPid=$clockPid clocks
  startClock
  waitClockEnd 10 "a second start"
  clockPid=$firstPid
  clockRunning || fail "the running clock ended on a second start"
  clocks=$(xdotool search --onlyvisible --name '^Lumidal$' 2>/dev/null | wc -l)
  [ "$clocks" -eq 1 ] || { shoot two-clocks; fail "$clocks clock windows after a second start"; }
  waitTick "$1" "$2" "after a second start"
  step "  the second start ended at once with status 0; one clock, still ticking"
}

# ---------------------------------------------------------------------------------------------
# The display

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

# ---------------------------------------------------------------------------------------------
# The screen

# expectBareDesktop: the display shows nothing but the desktop colour.
expectBareDesktop() {
  local screen
  shoot desktop
  screen=$(convert "$lastShot" -depth 8 \
             -format '%k %[fx:round(255*p{0,0}.r)] %[fx:round(255*p{0,0}.g)] %[fx:round(255*p{0,0}.b)]' info:)
  [ "$screen" = "1 $desktop" ] || fail "the empty display is not all desktop colour (colours, first pixel: $screen)"
}

# The artwork as text, one line per pixel: "x y r g b a glassAlpha".
makeReference() {
  local pixels='NR > 1 { print $1, $2, $3, $4, $5, $6 }'
  convert "$assets/face.png" -depth 8 txt:- | awk -F'[ ,:()]+' "$pixels" >"$work/face.txt"
  convert "$assets/glass.png" -depth 8 txt:- | awk -F'[ ,:()]+' "$pixels" >"$work/glass.txt"
  paste -d' ' "$work/face.txt" "$work/glass.txt" | awk '{ print $1, $2, $3, $4, $5, $6, $12 }' >"$work/reference.txt"
}

# measure SHOT X Y ALPHA HANDLEVEL: the counts of clock-pixels.awk for the window area at (X, Y),
# in ring, ringTotal, corners, cornersTotal, glass, glassTotal, hand, light, seenAlpha, and all of
# them in lastCounts.
measure() {
  convert "$1" -crop "${clockSize}x${clockSize}+$2+$3" +repage -depth 8 txt:- >"$work/window.txt"
  lastCounts=$(awk -v k="$4" -v hand="$5" -v desktop="$desktop" -v over="${over:-0}" -f "$here/clock-pixels.awk" \
                   "$work/reference.txt" "$work/window.txt")
  IFS=' =/' read -r _ ring ringTotal _ corners cornersTotal _ glass glassTotal _ hand _ light _ seenAlpha <<<"$lastCounts"
}

# Conditions on the last measure.
clockShown() { [ "$ring" -eq "$ringTotal" ] && [ "$corners" -eq "$cornersTotal" ]; }
# A translucent bezel pixel close to the desktop colour looks the same over the bare desktop.
clockGone() { [ "$ring" -le $((ringTotal / 50)) ]; }
glassShown() { [ "$glass" -ge $((glassTotal * 9 / 10)) ]; }     # all marks but where hands lie
glassGone() { [ "$glass" -le $((glassTotal / 4)) ]; }           # only where hands lie: up to 3 of them
handsShown() { [ "$hand" -ge 100 ]; }                           # a few hundred when they are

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

# waitScreen NAME SECONDS X Y ALPHA HANDLEVEL CONDITION...: takes screenshots of the clock's area
# at (X, Y) until the conditions hold; the fade-in and each new frame come in their own time.
waitScreen() {
  local name=$1 deadline=$((SECONDS + $2)) x=$3 y=$4 alpha=$5 level=$6 condition ok
  shift 6
  while :; do
    shoot "$name"
    measure "$lastShot" "$x" "$y" "$alpha" "$level"
    ok=1
    for condition in "$@"; do "$condition" || { ok=0; break; }; done
    [ $ok = 0 ] || return 0
    [ $SECONDS -lt $deadline ] || fail "$name: not $condition at ($x, $y), alpha $alpha, hand grey $level:" \
                                       "$lastCounts; the clock is seen at $(seenPosition "$lastShot")"
    rm -f "$lastShot"
    shotCount=$((shotCount - 1))
    sleep 0.3
  done
}

# waitTick X Y WHEN: the clock goes on ticking: within 3 s a new frame (the second hand has
# moved) changes the window area at (X, Y).
waitTick() {
  local before now deadline=$((SECONDS + 3))
  before=$(import -window root -crop "${clockSize}x${clockSize}+$1+$2" rgb:- | md5sum)
  while :; do
    sleep 0.2
    now=$(import -window root -crop "${clockSize}x${clockSize}+$1+$2" rgb:- | md5sum)
    [ "$now" = "$before" ] || return 0
    [ $SECONDS -lt $deadline ] || { shoot stopped; fail "$3: the clock stopped ticking (no new frame in 3 s)"; }
  done
}

# Full-coverage pixels of white hands show white times the whole-window alpha (the frame hands
# the hands' colour over as it is, their alpha only decides where they show); black hands show
# black at any level.
whiteHandLevel() { echo $(((255 * $1 + 127) / 255)); }

# expectSettings NAME=VALUE...: as settingsAre, within 5 s: a menu command writes its setting
# after its menu has closed.
expectSettings() {
  local deadline=$((SECONDS + 5))
  until settingsAre "$@"; do
    [ $SECONDS -lt $deadline ] || fail "$mismatch"
    sleep 0.2
  done
  step "  stored: $*"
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
