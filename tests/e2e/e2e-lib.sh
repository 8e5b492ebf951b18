# What the end-to-end scripts share (sourced by run-e2e.sh and run-gtk-e2e.sh, and by the
# installer's test): reporting, named scenarios run one after the other, a virtual display of the
# test's own (scripts/virtual-display.sh), screenshots compared with the artwork
# (clock-pixels.awk), the mouse and the menu, the wait for stored settings, and the steps that
# both programs take: the first start, the drag, the menu's options, Close and the restart, the
# second start, a wrong-typed value, a place on no monitor.
#
# The script that sources it sets: work (its work folder, with shots/ made), assets,
# desktopColour and desktop (the desktop's colour as "#RRGGBB" and as "R G B"), clockSize,
# started (its start, in $SECONDS), over (1 when a compositing manager lays the clock over the
# desktop; see clock-pixels.awk), frameWait (the seconds a menu command may take to show), and
# wrongGlass (a stored Glass value of the wrong type, as settingsAre and storeSettings write it).
# It defines startClock (starts the program as clockPid), settingsAre NAME=VALUE... (true when the
# stored settings are as given; the first mismatch goes into `mismatch`), storeSettings
# [NAME=VALUE...] (the stored settings become exactly these), handGrey GREY ALPHA (the grey that
# full-coverage pixels of hands of that grey show at the whole-window alpha), dismissErrorBox (the
# error box of a wrong-typed value found and closed), its own scenarios as functions scenario_NAME
# (a NAME's "-" as "_"; those both programs run alike, drag, one-clock, wrong-type, off-screen,
# sizes and locked, are here), and the table `scenarios`, one "NAME  what it shows" a line, in the
# order of a whole run.
e2eDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../scripts/virtual-display.sh
source "$e2eDir/../../scripts/virtual-display.sh"

# ---------------------------------------------------------------------------------------------
# Reporting

scenario=""  # the scenario that runs
step() { printf '[%3ds] %s\n' $((SECONDS - started)) "$*"; }

# grabScreen FILE: the whole screen as a PNG file; grabArea GEOMETRY FORMAT: the area
# (WIDTHxHEIGHT+X+Y) of the screen in ImageMagick's FORMAT (rgb, txt, ...) on standard output. X's
# own here; a script for another display system defines them anew after sourcing this file.
grabScreen() { import -window root "$1"; }
grabArea() { import -window root -crop "$1" +repage -depth 8 "$2:-"; }

shotCount=0
lastShot=""
# shoot NAME: a screenshot of the whole display into WORK_DIR/shots, named after the scenario too.
shoot() {
  shotCount=$((shotCount + 1))
  lastShot=$(printf '%s/shots/%02d-%s%s.png' "$work" "$shotCount" "${scenario:+$scenario-}" "$1")
  grabScreen "$lastShot"
}

fail() {
  echo "FAIL${scenario:+ in $scenario}: $*" >&2
  echo "Screenshots of this run (the last one is the screen at the failure):" >&2
  ls -1 "$work"/shots/*.png 2>/dev/null | sed 's/^/  /' >&2 || true
  echo "The program's output: $work/clock.log" >&2
  exit 1
}

# ---------------------------------------------------------------------------------------------
# Scenarios

# listScenarios: the table of scenarios, for --list.
listScenarios() { printf '%s\n' "${scenarios[@]}"; }

# scenarioNames: every scenario's name, in order.
scenarioNames() { local line; for line in "${scenarios[@]}"; do echo "${line%% *}"; done; }

# checkScenarios NAME...: exits with status 2 on a name that is no scenario.
checkScenarios() {
  local name
  for name in "$@"; do
    scenarioNames | grep -qxF -- "$name" ||
      { echo "e2e: no scenario '$name'; there are: $(scenarioNames | tr '\n' ' ')" >&2; exit 2; }
  done
}

# runScenarios [NAME...]: runs the named scenarios, or all in order when none is named. Each starts
# on a bare desktop and ends its own clock; the program's output (clock.log) is that scenario's.
runScenarios() {
  local name began names=("$@")
  [ $# -gt 0 ] || mapfile -t names < <(scenarioNames)
  for name in "${names[@]}"; do
    scenario=""
    step "Scenario $name"
    began=$SECONDS
    : >"$work/clock.log"
    pointerAway
    expectBareDesktop
    bareWindows=$(visibleWindows)
    scenario=$name
    "scenario_${name//-/_}"
    [ -z "$clockPid" ] || fail "the scenario left its clock running"
    scenario=""
    step "  $name: passed in $((SECONDS - began)) s"
  done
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

# ---------------------------------------------------------------------------------------------
# The display

# startDisplay [OPTION...]: a display of the test's own (startVirtualDisplay with the desktop
# colour and the options given, its output in WORK_DIR), so that no other test's window is in the
# screenshots; its size into screenWidth and screenHeight, and the scenarios' places: (x0, y0),
# the top right corner, where a first start puts the clock, and (x1, y1), where the drag takes it.
startDisplay() {
  startVirtualDisplay --logs "$work" --desktop "${desktopColour#\#}" "$@" || fail "the virtual display did not start"
  read -r screenWidth screenHeight < <(xdotool getdisplaygeometry)
  x0=$((screenWidth - clockSize)) y0=0
  x1=$((x0 - 300)) y1=200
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
  lastCounts=$(awk -v k="$4" -v hand="$5" -v desktop="$desktop" -v over="${over:-0}" -f "$e2eDir/clock-pixels.awk" \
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
  before=$(grabArea "${clockSize}x${clockSize}+$1+$2" rgb | md5sum)
  while :; do
    sleep 0.2
    now=$(grabArea "${clockSize}x${clockSize}+$1+$2" rgb | md5sum)
    [ "$now" = "$before" ] || return 0
    [ $SECONDS -lt $deadline ] || { shoot stopped; fail "$3: the clock stopped ticking (no new frame in 3 s)"; }
  done
}

# The native clock's settings file (settingsFile, set by the script), for its scripts' settingsAre
# and storeSettings.
# fileSettingsAre NAME=VALUE...: true when each value of the first clock's group [Settings] (or of
# the group settingsGroup names) is as given; NAME=absent for a missing value. The first mismatch
# goes into `mismatch`.
settingsGroup=Settings
fileSettingsAre() {
  local pair name want got
  for pair in "$@"; do
    name=${pair%%=*}
    want=${pair#*=}
    got=$(awk -F= -v name="$name" -v group="[$settingsGroup]" '/^\[/ { in_ = $0 == group } in_ && $1 == name { print $2; exit }' \
              "$settingsFile" 2>/dev/null || true)
    got=${got:-absent}
    [ "$got" = "$want" ] || { mismatch="setting $name of $settingsGroup is '$got', expected '$want'"; return 1; }
  done
}

# fileClockStored N: whether the settings file holds a group of clock N's.
fileClockStored() { grep -qx "\[Clock$1\]" "$settingsFile" 2>/dev/null; }

# textSetting TEXT: a stored text as settingsAre takes it: in the settings file its text, an empty
# one as absent (wine-lib.sh has the registry's form).
textSetting() { echo "${1:-absent}"; }

# storeFileSettings [NAME=VALUE...]: the settings file holds exactly these values in [Settings]; no
# file when none is given.
storeFileSettings() {
  rm -f "$settingsFile"
  [ $# -gt 0 ] || return 0
  mkdir -p "$(dirname "$settingsFile")"
  { echo '[Settings]'; printf '%s\n' "$@"; } >"$settingsFile"
}

# expectSettings NAME=VALUE...: as settingsAre, within 5 s: a menu command writes its setting
# after its menu has closed.
expectSettings() {
  local deadline=$((SECONDS + 5))
  until settingsAre "$@"; do
    [ $SECONDS -lt $deadline ] || fail "$mismatch"
    sleep 0.2
  done
  step "  stored$([ "$settingsGroup" = Settings ] || echo " in $settingsGroup"): $*"
}

# expectClockSettings N NAME=VALUE...: expectSettings for the values of clock N (2 and above), which
# the script's settingsAre reads where settingsGroup names (its group, or its key).
expectClockSettings() {
  local number=$1
  shift
  settingsGroup=Clock$number expectSettings "$@"
}

# expectClockForgotten N: within 5 s nothing of clock N is stored (clockStored, the script's).
expectClockForgotten() {
  local deadline=$((SECONDS + 5))
  while clockStored "$1"; do
    [ $SECONDS -lt $deadline ] || fail "the values of clock $1 are still stored"
    sleep 0.2
  done
  step "  nothing of clock $1 stored"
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
  local deadline=$((SECONDS + $3)) count
  while :; do
    count=$(visibleWindows)
    case "$1" in
      -ge) [ "$count" -lt "$2" ] || return 0 ;;
      -le) [ "$count" -gt "$2" ] || return 0 ;;
    esac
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
  pointerAway
}

# pointerAway: the pointer to the bottom left corner of the screen, off every clock: resting on a
# clock it has the date shown over the dial.
pointerAway() { xdotool mousemove 0 $((screenHeight - 1)); }

# The menu's rows as the keyboard reaches them: Down from no selection selects the first item, Up
# the last (a row below 0 counts Ups); Right opens a submenu with its first item selected; Down and
# Up skip separators. GTK's menus skip a disabled item too, Windows' do not: the rows after
# "Remove Clock", which is disabled on the first clock, are counted from the end.
declare -A menuRow=(
  [Quorvane Desktop Clock]=1 [Options]=2 [Transparency]=3 [HandColor]=4 [Size]=5 [Time Zone]=6 [New Clock]=7
  [Remove Clock]=-2 [Close]=-1
  [Options/Autostart]=0 [Options/Glass Effect]=1 [Options/StayOnTop]=2 [Options/OnDesktop]=3
  [Options/Second Hand]=4 [Options/Lock Position]=5 [Options/Hide for Full Screen]=6
  [Size/75 %]=0 [Size/100 %]=1 [Size/125 %]=2 [Size/150 %]=3 [Size/200 %]=4
  [Transparency/0 %]=0 [Transparency/20 %]=1 [Transparency/40 %]=2 [Transparency/60 %]=3 [Transparency/80%]=4
  [HandColor/Black]=0 [HandColor/Gray]=1 [HandColor/White]=2 [HandColor/Lime]=3 [HandColor/Blue]=4
  [Time Zone/Local]=0 [Time Zone/UTC]=10
)

# zoneRows IANA: the rows of "Time Zone/REGION/CITY" for the zone, as the menu lists the zone table
# the build wrote ($zoneTable, the generated ZoneTableData.cpp): "Local" first, a separator, the
# regions in the table's order, each listing its zones in that order.
zoneRows() {
  awk -F'"' -v zone="$1" '
    /^ *\{"/ {
      name = $2; region = name; sub(/\/.*/, "", region)
      if (name !~ /\//) next
      if (!(region in row)) { row[region] = ++regions; cities[region] = 0 }
      if (name == zone) { print row[region], cities[region]; found = 1; exit }
      cities[region]++
    }
    END { exit !found }' "$zoneTable"
}

repeatKey() { local i; for i in $(seq "$2"); do xdotool key "$1"; done; }

# selectRow ROW: the menu's row as menuRow counts it, by Down or, below 0, by Up.
selectRow() { if [ "$1" -lt 0 ]; then repeatKey Up $((-$1)); else repeatKey Down "$1"; fi; }

# choose X Y "Submenu/Item" | "Item" | "Time Zone/REGION/CITY" (a zone's IANA name after
# "Time Zone/"): right-clicks the clock at (X, Y), chooses the item with the keyboard, and returns
# once the menu has closed.
choose() {
  local x=$1 y=$2 path=$3 base rows level
  case "$path" in
    "Time Zone/"*/*)
      rows=$(zoneRows "${path#Time Zone/}") || fail "no zone ${path#Time Zone/} in $zoneTable"
      read -r -a rows <<<"${menuRow[Time Zone]} $rows" ;;
    */*) rows=("${menuRow[${path%%/*}]}" "${menuRow[$path]}") ;;
    *) rows=("${menuRow[$path]}") ;;
  esac
  base=$(visibleWindows)
  xdotool mousemove "$x" "$y" click 3
  waitWindows -ge $((base + 1)) 3 || { shoot no-menu; fail "no menu opened on a right click at ($x, $y)"; }
  selectRow "${rows[0]}"
  for ((level = 1; level < ${#rows[@]}; level++)); do
    xdotool key Right
    waitWindows -ge $((base + level + 1)) 3 || { shoot no-submenu; fail "submenu $level of $path did not open"; }
    selectRow "${rows[level]}"
  done
  shoot "menu-${path//[^A-Za-z0-9]/_}"
  xdotool key Return
  # Off the clock once the menu has taken the key (a pointer leaving an open menu unselects its
  # item), and before the pointer has rested there long enough to have the date shown.
  sleep 0.2
  pointerAway
  # "New Clock" leaves the new clock's windows (its own and the window manager's for it) more.
  [ "$path" != "New Clock" ] || base=$((base + windowsPerClock))
  waitWindows -le "$base" 5 || { shoot menu-open; fail "the menu did not close after choosing $path"; }
  step "  chose \"$path\""
}

# chooseOn X Y "Submenu/Item" | "Item": choose on the clock whose window is at (X, Y), through a
# point on its bezel's right side.
chooseOn() { choose $(($1 + 181)) $(($2 + 98)) "$3"; }

# ---------------------------------------------------------------------------------------------
# What both programs do, step by step

# chooseOnSide X Y SIDE PATH: as choose, on the bezel's right side of a clock SIDE pixels wide at
# (X, Y).
chooseOnSide() { choose $(($1 + $3 * 181 / 196)) $(($2 + $3 * 98 / 196)) "$4"; }

# waitWindowIs X Y SIDE WHEN [SECONDS]: within the time (5 s unless told) the clock's window is
# SIDE x SIDE at (X, Y). (The artwork drawn afresh at another size takes seconds where the program
# runs under emulation.)
waitWindowIs() {
  local deadline=$((SECONDS + ${5:-5})) geometry=""
  until geometry=$(visibleClockWindow) && [ "$geometry" = "$1 $2 $3 $3" ]; do
    [ $SECONDS -lt $deadline ] || { shoot "window-$3"; fail "$4: the clock's window is '${geometry:-not shown}', not $3 x $3 at ($1, $2)"; }
    sleep 0.1
  done
}

# expectSizes X Y: each size chosen from the menu of the clock at (X, Y) gives the window its side,
# round(196 x size), drawn whole at that size, its top left corner in place; and is stored.
expectSizes() {
  local x=$1 y=$2 side=196 size percent
  for size in "75 %:147" "125 %:245" "150 %:294" "200 %:392" "100 %:196"; do
    chooseOnSide "$x" "$y" "$side" "Size/${size%%:*}"
    percent=${size%% *} side=${size#*:}
    waitWindowIs "$x" "$y" "$side" "after \"${size%%:*}\"" 60
    expectSettings Size="$percent"
    step "  ${size%%:*}: $side pixels a side at ($x, $y)"
  done
}

# expectLockedPlace X Y: with "Lock Position" chosen, a drag of the clock at (X, Y) moves nothing,
# on the screen or in the store; chosen again, the lock is gone.
expectLockedPlace() {
  local x=$1 y=$2
  chooseOn "$x" "$y" "Options/Lock Position"
  expectSettings LockPosition=1
  drag $((x + 181)) $((y + 98)) -300 200
  sleep 1
  waitWindowIs "$x" "$y" 196 "a drag while locked"
  waitScreen locked 5 "$x" "$y" "$alpha" "$level" clockShown
  expectSettings PosLeft="$x" PosTop="$y"
  step "  a drag while locked: the clock and its stored place stay at ($x, $y)"
  chooseOn "$x" "$y" "Options/Lock Position"
  expectSettings LockPosition=0
}

# The scenarios that both programs run alike.
scenario_drag() {
  storeSettings
  look 1 0
  startClock
  waitScreen started 20 "$x0" "$y0" "$alpha" "$level" clockShown
  expectDrag "$x0" "$y0" -300 200
  closeClock "$dragX" "$dragY"
}

scenario_one_clock() {
  startAt "$x1" "$y1"
  expectOneClock "$x1" "$y1"
  closeClock "$x1" "$y1"
}

scenario_wrong_type() { expectWrongType "$x1" "$y1"; }

scenario_off_screen() { expectOffScreen; }

scenario_sizes() {
  startAt 300 200
  expectSizes 300 200
  closeClock 300 200
}

scenario_locked() {
  startAt 300 200
  expectLockedPlace 300 200
  closeClock 300 200
}

# menuZones: two zones of the menu whose hour hands lie at least 90 degrees apart and each at least
# 45 degrees from the minute hand now ("FIRST SECOND"), so that the hands tell which one shows.
menuZones() {
  local minute=$((6 * 10#$(date -u +%M))) candidates a b
  candidates=(Asia/Tokyo America/New_York Europe/Moscow Australia/Brisbane America/Los_Angeles Asia/Dubai
              Pacific/Auckland America/Sao_Paulo Asia/Bangkok Europe/London Atlantic/Azores Pacific/Honolulu)
  for a in "${candidates[@]}"; do
    for b in "${candidates[@]}"; do
      if [ "$(angleApart "$(hourAngle "$a")" "$(hourAngle "$b")")" -ge 90 ] &&
         [ "$(angleApart "$(hourAngle "$a")" $((minute + 6)))" -ge 45 ] &&
         [ "$(angleApart "$(hourAngle "$b")" $((minute + 6)))" -ge 45 ]; then
        echo "$a $b"
        return 0
      fi
    done
  done
  return 1
}

# "Time Zone" from the menu: the hands go to the zone's hour at once and the zone is stored; another
# zone from another region's submenu, the same; the next start shows it again; "Local" stores the
# local time (an empty TimeZone, which the settings checks see as absent).
scenario_zone_menu() {
  local zones first second
  zones=$(menuZones) || fail "no two zones whose hour hands lie apart from each other and from the minute hand"
  read -r first second <<<"$zones"
  startAt 300 200
  chooseOn 300 200 "Time Zone/$first"
  expectSettings TimeZone="$(textSetting "$first")"
  expectHourHand "$first" "$second" 300 200 2
  chooseOn 300 200 "Time Zone/$second"
  expectSettings TimeZone="$(textSetting "$second")"
  expectHourHand "$second" "$first" 300 200 2
  closeClock 300 200
  startClock
  waitScreen restarted 20 300 200 "$alpha" "$level" clockShown
  expectHourHand "$second" "$first" 300 200 3
  chooseOn 300 200 "Time Zone/Local"
  expectSettings TimeZone="$(textSetting "")"
  closeClock 300 200
}

# zoneAwayFromLocal: a zone of the menu whose hour hand lies at least 90 degrees from the local
# time's and 45 degrees from the minute hand now, Tokyo where it does; fails when none does.
zoneAwayFromLocal() {
  local minute=$((6 * 10#$(date -u +%M))) zone
  for zone in Asia/Tokyo America/New_York Europe/Moscow Australia/Brisbane America/Los_Angeles Asia/Dubai \
              Pacific/Auckland America/Sao_Paulo Asia/Bangkok Europe/London Pacific/Honolulu; do
    if [ "$(angleApart "$(hourAngle "$zone")" "$(hourAngle local)")" -ge 90 ] &&
       [ "$(angleApart "$(hourAngle "$zone")" $((minute + 6)))" -ge 45 ]; then
      echo "$zone"
      return 0
    fi
  done
  return 1
}

# Several clocks: "New Clock" on the first opens a second one beside it (to its left) in the local
# time, with its values stored under its number; that one's "Time Zone" turns its hour hand to the
# zone's hour; Close and a new start show both where they were, each with its zone; "Remove Clock"
# on the second takes it off the screen and forgets its values; the first goes on.
scenario_several_clocks() {
  local zone x=600 y=200 left=$((600 - clockSize))
  zone=$(zoneAwayFromLocal) || fail "no zone whose hour hand lies apart from the local time's and the minute hand"
  startAt "$x" "$y"
  windowsPerClock=$(($(visibleWindows) - bareWindows))
  chooseOn "$x" "$y" "New Clock"
  waitScreen new-clock 20 "$left" "$y" "$alpha" "$level" clockShown
  step "  a second clock at ($left, $y), beside the first"
  expectClockSettings 2 PosLeft="$left" PosTop="$y" TimeZone="$(textSetting "")" HandColor=0 Transparency=1
  chooseOn "$left" "$y" "Time Zone/$zone"
  expectClockSettings 2 TimeZone="$(textSetting "$zone")"
  expectHourHand "$zone" local "$left" "$y" 3
  waitScreen first-clock 5 "$x" "$y" "$alpha" "$level" clockShown
  expectSettings TimeZone=absent  # the first clock's zone was never chosen: the local time
  closeClock "$x" "$y"
  startClock
  waitScreen restarted 20 "$x" "$y" "$alpha" "$level" clockShown
  waitScreen restarted-second 20 "$left" "$y" "$alpha" "$level" clockShown
  expectHourHand "$zone" local "$left" "$y" 3
  chooseOn "$left" "$y" "Remove Clock"
  waitScreen removed 5 "$left" "$y" "$alpha" "$level" clockGone
  expectClockForgotten 2
  waitTick "$x" "$y" "after Remove Clock on the other clock"
  closeClock "$x" "$y"
  startClock
  waitScreen started-alone 20 "$x" "$y" "$alpha" "$level" clockShown
  sleep 2
  shoot alone
  measure "$lastShot" "$left" "$y" "$alpha" "$level"
  clockGone || fail "a removed clock came back at the next start: $lastCounts"
  step "  the next start shows the first clock alone"
  closeClock "$x" "$y"
}

# expectNoSecondHand X Y: with "Second Hand" unchecked, the clock at (X, Y) shows no second hand
# over 3 s: no red along the angle of the second at any moment.
expectNoSecondHand() {
  local x=$1 y=$2 i hits
  chooseOn "$x" "$y" "Options/Second Hand"
  expectSettings SecondHand=0
  # The frame without it is drawn at once; under emulation that takes a moment.
  sleep 2
  for i in 1 2 3 4 5 6; do
    hits=$(handHits second $(($(date +%-S) * 6)) "$x" "$y")
    [ "${hits%/*}" -le 1 ] || { shoot second-hand; fail "a second hand shows without one ($hits)"; }
    sleep 0.5
  done
  step "  no second hand on the screen"
}

# ---------------------------------------------------------------------------------------------
# The time the hands show, and the program's wakeups

# handHits KIND ANGLE X Y: how many samples of hands.awk find the hand of that kind along the angle
# in the clock's area at (X, Y) on the screen now ("HITS/SAMPLES").
handHits() {
  grabArea "${clockSize}x${clockSize}+$3+$4" txt >"$work/hands.txt"
  # Darker than halfway from the hands' grey to the desktop's darkest channel.
  local darkest=${desktop%% *} channel
  for channel in $desktop; do [ "$channel" -ge "$darkest" ] || darkest=$channel; done
  awk -v side="$clockSize" -v angle="$2" -v kind="$1" -v dark=$(((level + darkest) / 2)) -f "$e2eDir/hands.awk" \
    "$work/hands.txt"
}

# zoneDate ZONE FORMAT: the time now in the time zone (a name of the zone database, or "local" for
# the system's own), as date formats it.
zoneDate() { if [ "$1" = local ]; then date +"$2"; else TZ=$1 date +"$2"; fi; }

# hourAngle ZONE: the hour hand's angle for the time now in the time zone (as zoneDate takes it).
hourAngle() {
  local h m
  read -r h m < <(zoneDate "$1" '%-H %-M')
  echo $(((h % 12) * 30 + m / 2))
}

# sideHits "AXIS/5 SIDES/10": the hits at the sides.
sideHits() { local sides=${1#* }; echo "${sides%/*}"; }

# angleApart A B: how far apart two angles lie, in degrees (0 to 180).
angleApart() {
  local d=$(((($1 - $2) % 360 + 360) % 360))
  [ $d -le 180 ] || d=$((360 - d))
  echo $d
}

# twoZones: two time zones ("FROM TO") whose hour hands lie a quarter of the dial or more apart,
# and each an eighth or more from where the minute hand is for the next minutes, so that one hand
# is not taken for another.
twoZones() {
  local minute=$((6 * 10#$(date -u +%M))) from to a b
  for from in $(seq 0 23); do
    for to in $(seq 0 23); do
      a=$(hourAngle "$(zoneAhead "$from")") b=$(hourAngle "$(zoneAhead "$to")")
      if [ "$(angleApart "$a" "$b")" -ge 90 ] && [ "$(angleApart "$a" $((minute + 6)))" -ge 45 ] &&
         [ "$(angleApart "$b" $((minute + 6)))" -ge 45 ]; then
        echo "$(zoneAhead "$from") $(zoneAhead "$to")"
        return 0
      fi
    done
  done
  return 1
}

# zoneAhead HOURS: the zone database's fixed zone that many hours ahead of UTC (0 to 23).
zoneAhead() {
  if [ "$1" -eq 0 ]; then echo Etc/UTC; elif [ "$1" -le 12 ]; then echo "Etc/GMT-$1"; else echo "Etc/GMT+$((24 - $1))"; fi
}

# expectHourHand ZONE OTHER X Y SECONDS: within the time the clock at (X, Y) shows the hour of the
# zone: its hour hand lies at that zone's hour, not at the other zone's.
expectHourHand() {
  local zone=$1 other=$2 x=$3 y=$4 deadline=$((SECONDS + $5)) angle there away
  while :; do
    angle=$(hourAngle "$zone")
    there=$(handHits hour "$angle" "$x" "$y")
    away=$(handHits hour "$(hourAngle "$other")" "$x" "$y")
    # Along its axis and at its sides where the hour is; at no side where the other zone's is.
    [ "${there%%/*}" -lt 4 ] || [ "$(sideHits "$there")" -lt 5 ] || [ "$(sideHits "$away")" -gt 2 ] || break
    [ $SECONDS -lt $deadline ] || { shoot hour-hand; fail "the hands do not show the time of $zone (hour hand at ${angle} degrees: $there there, $away at $other's hour)"; }
    sleep 0.2
  done
  step "  the hour hand shows $(zoneDate "$zone" %H:%M) in $zone (${angle} degrees: $there there, $away at $other's hour)"
}

# secondShown HITS/LOOKED: the second hand lies along the ray: all radii looked at but one hit.
secondShown() { [ "${1#*/}" -ge 3 ] && [ "${1%/*}" -ge $((${1#*/} - 1)) ]; }

# expectSecondHand X Y WHEN: within a second the clock at (X, Y) shows the second of the time now.
expectSecondHand() {
  local x=$1 y=$2 deadline now before after hits
  deadline=$(($(date +%s%N) / 1000000 + 1000))
  while :; do
    before=$(date +%-S)
    hits=$(handHits second $((before * 6)) "$x" "$y")
    after=$(date +%-S)
    # A second may begin while the screen is read: either one counts.
    secondShown "$hits" || [ "$after" = "$before" ] || hits=$(handHits second $((after * 6)) "$x" "$y")
    ! secondShown "$hits" || break
    now=$(($(date +%s%N) / 1000000))
    [ "$now" -lt "$deadline" ] || { shoot second-hand; fail "$3: the second hand is not at second $after within a second ($hits)"; }
  done
  step "  $3: the second hand shows second $after ($hits)"
}

# procWakeups PID, procCpuMs PID: the process's voluntary context switches and its processor time
# so far, in milliseconds, as the kernel counts them.
procWakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }
procCpuMs() { awk '{ print int($1 / 1000000) }' "/proc/$1/schedstat"; }

# expectQuiet SECONDS WHY: the clock's process neither wakes up nor draws in that time.
expectQuiet() {
  local wakeups cpu
  wakeups=$(procWakeups "$clockPid") cpu=$(procCpuMs "$clockPid")
  sleep "$1"
  wakeups=$(($(procWakeups "$clockPid") - wakeups)) cpu=$(($(procCpuMs "$clockPid") - cpu))
  [ "$wakeups" -eq 0 ] || fail "$2: the clock woke up $wakeups times in $1 s (and used $cpu ms)"
  step "  $2: no wakeup in $1 s, $cpu ms of processor time"
}

# composedHandGrey GREY ALPHA: the grey that full-coverage pixels of hands of that grey show where a
# compositing manager lays the premultiplied frame over the desktop: the frame holds the hand's
# colour as it is with an alpha of 175 (on a dial of alpha 0), both scaled by the whole-window
# alpha, over the desktop's grey.
composedHandGrey() {
  local a=$(((175 * $2 + 127) / 255))
  echo $((($1 * $2 + 127) / 255 + (${desktop%% *} * (255 - a) + 127) / 255))
}

# Whole-window alpha by stored transparency code ("0 %", "20 %", "40 %", "60 %", "80%").
alphaOfTransparency=(255 203 153 102 51)

# look TRANSPARENCY HANDGREY: what the screen should show of the clock from now on: `alpha`, the
# whole-window alpha of the transparency code, `hands`, the hands' grey (0 for black, 255 for
# white), and `level`, the grey their full-coverage pixels show.
look() {
  alpha=${alphaOfTransparency[$1]}
  hands=$2
  level=$(handGrey "$hands" "$alpha")
}

# The options changed from the defaults (no glass, StayOnTop, white hands, "60 %"), as the
# scenarios that start with them store them, and as look 3 255 shows them.
changedOptions=(Glass=0 StayOnTop=1 OnDesktop=0 HandColor=2 Transparency=3)

# startAt X Y [CONDITION...]: stores the place (X, Y) alone, starts the clock and waits until it
# shows there with the defaults (and the conditions hold).
startAt() {
  local x=$1 y=$2
  shift 2
  storeSettings PosLeft="$x" PosTop="$y"
  look 1 0
  startClock
  waitScreen started 20 "$x" "$y" "$alpha" "$level" clockShown "$@"
}

# closeClock X Y: "Close" from the menu of the clock at (X, Y); the program ends with status 0.
closeClock() {
  chooseOn "$1" "$2" Close
  waitClockEnd 10
}

# expectFirstStart SECONDS: the clock started with nothing stored shows within the time at the top
# right corner at "20 %", with the glass and black hands, goes on ticking, and stores its defaults.
expectFirstStart() {
  look 1 0
  waitScreen first-start "$1" "$x0" "$y0" "$alpha" "$level" clockShown glassShown handsShown
  step "  clock at ($x0, $y0), the top right corner, alpha $alpha, glass, black hands: $lastCounts"
  waitTick "$x0" "$y0" "after the start"
  expectSettings HandColor=0 Transparency=1 StayOnTop=0 OnDesktop=1 Glass=absent PosLeft=absent PosTop=absent
}

# expectDrag X Y DX DY: the clock at (X, Y), dragged with the left button by (DX, DY), shows at its
# new place (dragX, dragY), no longer at the old one, and has stored the new one when the drag
# ends.
expectDrag() {
  local x=$1 y=$2 dx=$3 dy=$4
  drag $((x + 181)) $((y + 98)) "$dx" "$dy"
  dragX=$((x + dx)) dragY=$((y + dy))
  waitScreen dragged 5 "$dragX" "$dragY" "$alpha" "$level" clockShown
  measure "$lastShot" "$x" "$y" "$alpha" "$level"
  clockGone || fail "the clock still shows at its old place ($x, $y): $lastCounts"
  step "  moved by ($dx, $dy) to ($dragX, $dragY); seen at $(seenPosition "$lastShot")"
  expectSettings PosLeft="$dragX" PosTop="$dragY"
}

# expectGlassOff X Y: "Glass Effect" on the clock at (X, Y), which shows the glass, stores Glass=0;
# the clock ticks on, and the minute marks under the glass show their own colours.
expectGlassOff() {
  chooseOn "$1" "$2" "Options/Glass Effect"
  expectSettings Glass=0
  waitTick "$1" "$2" "after \"Glass Effect\""
  waitScreen glass-off "$frameWait" "$1" "$2" "$alpha" "$level" clockShown glassGone
  step "  the minute marks under the glass show their own colours: $lastCounts"
}

# expectTransparency60 X Y: "60 %" stores Transparency=3; the clock shows at alpha 102 at once and
# ticks on.
expectTransparency60() {
  chooseOn "$1" "$2" "Transparency/60 %"
  expectSettings Transparency=3
  look 3 "$hands"
  waitScreen transparency-60 "$frameWait" "$1" "$2" "$alpha" "$level" clockShown handsShown
  step "  the clock shows at alpha $alpha: $lastCounts"
  waitTick "$1" "$2" "after \"60 %\""
}

# expectWhiteHands X Y: "White" stores HandColor=2, and the hands show white.
expectWhiteHands() {
  chooseOn "$1" "$2" "HandColor/White"
  expectSettings HandColor=2
  hands=255
  level=$(handGrey "$hands" "$alpha")
  waitScreen white-hands "$frameWait" "$1" "$2" "$alpha" "$level" clockShown handsShown
  step "  $hand hand pixels of grey $level: $lastCounts"
}

# expectStayOnTop X Y: "StayOnTop" stores StayOnTop=1 and OnDesktop=0 (they exclude each other);
# the clock stays where it is, as it was, and ticks on.
expectStayOnTop() {
  chooseOn "$1" "$2" "Options/StayOnTop"
  expectSettings StayOnTop=1 OnDesktop=0
  waitTick "$1" "$2" "after \"StayOnTop\""
  waitScreen stay-on-top "$frameWait" "$1" "$2" "$alpha" "$level" clockShown handsShown glassGone
  step "  the clock stays where it is"
}

# expectClose X Y: "Close" ends the program with status 0; it has stored the position (X, Y), and
# the clock is gone from the screen.
expectClose() {
  closeClock "$1" "$2"
  expectSettings PosLeft="$1" PosTop="$2"
  shoot closed
  measure "$lastShot" "$1" "$2" "$alpha" 0
  clockGone || fail "the clock still shows after \"Close\": $lastCounts"
  step "  the program ended and the clock is gone"
}

# expectRestart: with a place (x1, y1) and changed options stored, the clock starts there with
# them, "Close" ends it, and the next start brings back the place and the options, on the screen
# and in the store. The clock runs at the end.
expectRestart() {
  storeSettings PosLeft="$x1" PosTop="$y1" "${changedOptions[@]}"
  look 3 255
  startClock
  waitScreen restored 20 "$x1" "$y1" "$alpha" "$level" clockShown handsShown glassGone
  step "  clock at ($x1, $y1) as stored: alpha $alpha, white hands, no glass: $lastCounts"
  expectClose "$x1" "$y1"
  step "  started again: the position and the options come back"
  startClock
  waitScreen second-start 20 "$x1" "$y1" "$alpha" "$level" clockShown handsShown glassGone
  step "  clock at ($x1, $y1), alpha $alpha, white hands, no glass: $lastCounts"
  expectSettings PosLeft="$x1" PosTop="$y1" "${changedOptions[@]}"
}

# expectOneClock X Y: starts the program again while the clock at (X, Y) runs; the new start ends
# at once with status 0 and leaves the running clock, the only one, ticking.
expectOneClock() {
  local firstPid=$clockPid clocks
  startClock
  waitClockEnd 10 "a second start"
  clockPid=$firstPid
  clockRunning || fail "the running clock ended on a second start"
  # The running clock comes into view: one clock window, once it shows again (a clock on the
  # desktop is lifted out of it, and may be out of sight for a moment under emulation).
  local deadline=$((SECONDS + 5))
  until clocks=$({ xdotool search --onlyvisible --name '^Lumidal$' 2>/dev/null || true; } | wc -l) && [ "$clocks" -eq 1 ]; do
    [ "$clocks" -eq 0 ] && [ $SECONDS -lt $deadline ] || { shoot clocks; fail "$clocks clock windows after a second start"; }
    sleep 0.2
  done
  waitTick "$1" "$2" "after a second start"
  step "  the second start ended at once with status 0; one clock, still ticking"
}

# expectWrongType X Y: with Glass stored as a value of the wrong type (and a place and changed
# options), the start reports it in an error box (dismissErrorBox) and the clock still starts; its
# menu works, and "Glass Effect" stores the value afresh, of the right type.
expectWrongType() {
  storeSettings PosLeft="$1" PosTop="$2" "Glass=$wrongGlass" StayOnTop=1 OnDesktop=0 HandColor=2 Transparency=3
  expectSettings "Glass=$wrongGlass"
  startClock
  dismissErrorBox
  # The rest of the start-up after the failed read is skipped: the stored position was applied
  # before it, the options after it keep their design-time state (glass off, black hands, "20 %"
  # checked), and the fade-in ends at the checked level, so that the clock and its menu can be
  # reached.
  look 1 0
  waitScreen after-error 20 "$1" "$2" "$alpha" "$level" clockShown glassGone handsShown
  step "  the clock still starts: at ($1, $2), alpha $alpha, black hands, no glass: $lastCounts"
  expectSettings "Glass=$wrongGlass" StayOnTop=0 OnDesktop=1 HandColor=2 Transparency=3
  chooseOn "$1" "$2" "Options/Glass Effect"
  expectSettings Glass=1
  waitScreen glass-on "$frameWait" "$1" "$2" "$alpha" "$level" clockShown glassShown
  step "  \"Glass Effect\" turns the glass on and stores Glass=1: $lastCounts"
  closeClock "$1" "$2"
  expectSettings PosLeft="$1" PosTop="$2" Glass=1
}

# startOffScreen NAME: with a position on no monitor stored (and "60 %"), the clock starts at the
# top right corner instead; NAME names the screenshots.
startOffScreen() {
  storeSettings PosLeft=5000 PosTop=3000 Transparency=3
  look 3 0
  startClock
  waitScreen "$1" 20 "$x0" "$y0" "$alpha" "$level" clockShown
  step "  the clock shows at the top right corner ($x0, $y0) instead: $lastCounts"
}

# expectOffScreen: startOffScreen; "Close" stores the place where the clock is.
expectOffScreen() {
  startOffScreen off-display
  expectClose "$x0" "$y0"
}
