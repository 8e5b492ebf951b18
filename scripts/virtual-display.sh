# shellcheck shell=bash
# A virtual X display of a script's own, with as much of a desktop as the script needs: a desktop
# colour, a window manager, a compositing manager. Sourced by every script that starts a display
# (make run and run-windows, with-wine.sh and so the Windows programs' tests, the benchmarks, the
# README's screenshots; the end-to-end suites have their own, tests/e2e/harness/xsession.py).
#
#   source scripts/virtual-display.sh
#   trap stopVirtualDisplay EXIT
#   startVirtualDisplay [--logs DIR] [--desktop RRGGBB | --desktop-window RRGGBB]
#                       [--wm none|openbox|xfwm4] [--compositor none|xcompmgr] || exit 1
#
# startVirtualDisplay starts Xvfb on a free display number (1280 x 1024, 24 bits) and exports
# DISPLAY, then what the options ask for:
#   --logs DIR               the servers' output goes to DIR/NAME.log, and Xvfb's display number
#                            to DIR/display (a temporary folder, removed at the end, unless told)
#   --desktop RRGGBB         the root window's colour (xsetroot); a compositing manager paints
#                            the root window itself (xcompmgr grey, #808080; xfwm4 black)
#   --desktop-window RRGGBB  a window of the screen's size and that colour, the lowest of all,
#                            which a compositing manager shows; for a display without window
#                            manager (Wine's layered windows are shown over it)
#   --wm openbox             openbox, an EWMH window manager
#   --wm xfwm4               Xfce's window manager, which composites itself (run on a session bus
#                            of its own, as it needs one)
#   --compositor xcompmgr    xcompmgr, a compositing manager alone (not with xfwm4)
# Each of them is running, and answers, when the function returns. It fails with a message on
# standard error, and leaves running what it started, for stopVirtualDisplay to stop.
#
# Everything started is registered in order; stopVirtualDisplay stops it all in reverse order.
# startOnDisplay NAME COMMAND... starts another program the same way (stopped with the display, or
# before by stopOnDisplay NAME), displayPid NAME gives its process id; captureWhileRuns takes
# screenshots while a program runs. The functions must run in the script's own shell (not in
# $(...)), which has to wait for the processes they start.

vdNames=()      # what was started, in order: names, and their process ids
vdPids=()
vdLogs=""       # where the output goes
vdOwnLogs=0     # 1 when vdLogs is a temporary folder of ours
vdWm=none
vdBus=""        # the window manager's session bus
startedPid=""   # the process id of the last startOnDisplay

vdError() { echo "virtual-display: $*" >&2; return 1; }

# vdNeed TOOL...: fails naming the first tool that is not installed.
vdNeed() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      { vdError "$tool is missing (scripts/install-deps.sh installs it, or with --tools a picture script's)"; return 1; }
  done
}

# vdRegister NAME PID: a process that stopVirtualDisplay (or stopOnDisplay NAME) stops.
vdRegister() {
  vdNames+=("$1")
  vdPids+=("$2")
}

# vdStop PID: ends the process and waits for its end (up to 5 s for one that is not our child, then
# it is killed).
vdStop() {
  local i
  kill "$1" 2>/dev/null || return 0
  wait "$1" 2>/dev/null || true
  for i in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
}

# vdWaitFor SECONDS PID WHAT COMMAND...: polls the command until it succeeds; fails, saying so, when
# the process PID ends first or the time runs out.
vdWaitFor() {
  local limit=$1 pid=$2 what=$3 deadline=$((SECONDS + $1))
  shift 3
  until "$@" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { vdError "$what ended at its start (see $vdLogs)"; return 1; }
    [ $SECONDS -lt $deadline ] || { vdError "$what did not answer within $limit s (see $vdLogs)"; return 1; }
    sleep 0.1
  done
}

# startOnDisplay NAME COMMAND...: starts the command in the background on the display, its output
# into the log folder's NAME.log, and registers it; its process id goes to `startedPid`.
startOnDisplay() {
  local name=$1
  shift
  "$@" >>"$vdLogs/$name.log" 2>&1 &
  startedPid=$!
  vdRegister "$name" "$startedPid"
}

# stopOnDisplay NAME: stops the process last registered under the name, if it runs.
stopOnDisplay() {
  local i
  for ((i = ${#vdNames[@]} - 1; i >= 0; i--)); do
    if [ "${vdNames[i]}" = "$1" ]; then
      vdStop "${vdPids[i]}"
      vdNames=("${vdNames[@]:0:i}" "${vdNames[@]:i+1}")
      vdPids=("${vdPids[@]:0:i}" "${vdPids[@]:i+1}")
      return 0
    fi
  done
}

# displayRuns NAME: true while a process registered under the name runs.
displayRuns() {
  local i
  for i in "${!vdNames[@]}"; do
    [ "${vdNames[i]}" = "$1" ] && kill -0 "${vdPids[i]}" 2>/dev/null && return 0
  done
  return 1
}

# displayPid NAME: the process id last registered under the name (Xvfb, openbox, compositor, ...).
displayPid() {
  local i
  for ((i = ${#vdNames[@]} - 1; i >= 0; i--)); do
    [ "${vdNames[i]}" != "$1" ] || { echo "${vdPids[i]}"; return 0; }
  done
  return 1
}

# topWindowNamed TEXT: a window on the root window has the name, quoted as xwininfo quotes it (as
# xcompmgr names the window that owns the compositing selection).
topWindowNamed() { xwininfo -root -children 2>/dev/null | grep -qF -- "\"$1\""; }

# startCompositor: starts xcompmgr unless it runs.
startCompositor() {
  [ "$vdWm" = none ] || [ "$vdWm" = openbox ] || { vdError "$vdWm composites itself"; return 1; }
  displayRuns compositor && return 0
  vdNeed xcompmgr xwininfo || return 1
  startOnDisplay compositor xcompmgr
  vdWaitFor 10 "$startedPid" xcompmgr topWindowNamed xcompmgr
}

# startSessionBus: a session bus of the display's own (dbus-launch), registered as session-bus; its
# address in vdBus. The window managers of desktops need one; the scripts' programs are not given
# it.
startSessionBus() {
  vdNeed dbus-launch || return 1
  local bus busPid
  bus=$(dbus-launch --sh-syntax) || { vdError "dbus-launch failed"; return 1; }
  vdBus=$(sed -n "s/^DBUS_SESSION_BUS_ADDRESS='\(.*\)';\$/\1/p" <<<"$bus")
  busPid=$(sed -n 's/^DBUS_SESSION_BUS_PID=\([0-9]*\);$/\1/p' <<<"$bus")
  if [ -z "$vdBus" ] || [ -z "$busPid" ]; then vdError "dbus-launch said: $bus"; return 1; fi
  vdRegister session-bus "$busPid"
}

# wmNamed NAME: the running window manager's check window bears the name.
wmNamed() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }')
  [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -qF "= \"$1\""
}

# startWm openbox|xfwm4: starts the window manager and waits until its check window
# bears its name (the one before may have left its own behind for a moment).
startWm() {
  local name
  case "$1" in
    openbox)
      vdNeed openbox xprop || return 1
      startOnDisplay openbox openbox --sm-disable
      name=Openbox ;;
    xfwm4)
      vdNeed xfwm4 xprop || return 1
      # xfwm4 starts its settings daemon on the bus, which ends with the bus.
      startSessionBus || return 1
      startOnDisplay xfwm4 env DBUS_SESSION_BUS_ADDRESS="$vdBus" NO_AT_BRIDGE=1 xfwm4 --compositor=on
      name=Xfwm4 ;;
    *) vdError "no window manager '$1' (none, openbox or xfwm4)"; return 1 ;;
  esac
  vdWm=$1
  vdWaitFor 30 "$startedPid" "$1" wmNamed "$name"
}

# desktopWindow RRGGBB: a window of the screen's size and colour, made before any other window and
# so below them all.
desktopWindow() {
  vdNeed convert display xwininfo || return 1
  # ImageMagick's display names its window after the file.
  local image="$vdLogs/desktop-$1.png"
  convert -size 1280x1024 "xc:#$1" "$image" || { vdError "convert could not make $image"; return 1; }
  startOnDisplay desktop-window display -borderwidth 0 -geometry +0+0 "$image"
  vdWaitFor 10 "$startedPid" "the desktop window" topWindowNamed "ImageMagick: desktop-$1.png"
}

# captureWhileRuns PID FOLDER SECONDS: a screenshot of the display every 3 s into FOLDER
# (clock-NNN.png, each path printed) while the process runs, for SECONDS (0: until it ends).
captureWhileRuns() {
  local pid=$1 folder=$2 seconds=$3 n=0 start=$SECONDS file
  mkdir -p "$folder"
  while kill -0 "$pid" 2>/dev/null; do
    sleep 3
    n=$((n + 1))
    file=$(printf '%s/clock-%03d.png' "$folder" "$n")
    import -window root "$file" && echo "$file"
    if [ "$seconds" -gt 0 ] && [ $((SECONDS - start)) -ge "$seconds" ]; then break; fi
  done
}

# startVirtualDisplay [OPTIONS]: see the top of this file.
startVirtualDisplay() {
  local desktop="" desktopWindowColour="" wm=none compositor=none
  while [ $# -gt 0 ]; do
    case "$1" in
      --logs) vdLogs=$2; shift 2 ;;
      --desktop) desktop=$2; shift 2 ;;
      --desktop-window) desktopWindowColour=$2; shift 2 ;;
      --wm) wm=$2; shift 2 ;;
      --compositor) compositor=$2; shift 2 ;;
      *) vdError "unknown option $1"; return 1 ;;
    esac
  done
  case "$compositor" in none | xcompmgr) ;; *) vdError "no compositing manager '$compositor'"; return 1 ;; esac
  [ "$wm" != xfwm4 ] || [ "$compositor" = none ] || { vdError "$wm composites itself"; return 1; }
  [ -z "$desktopWindowColour" ] || [ "$wm" = none ] ||
    { vdError "--desktop-window is for a display without window manager"; return 1; }
  local colour
  for colour in "$desktop" "$desktopWindowColour"; do
    [ -z "$colour" ] || [[ $colour =~ ^[0-9A-Fa-f]{6}$ ]] || { vdError "the colour '$colour' is not RRGGBB"; return 1; }
  done
  vdNeed Xvfb || return 1
  if [ -z "$vdLogs" ]; then
    vdLogs=$(mktemp -d "${TMPDIR:-/tmp}/virtual-display.XXXXXX") || return 1
    vdOwnLogs=1
  fi
  mkdir -p "$vdLogs"

  # Xvfb picks a free display number itself and writes it to the file. Without -noreset the server
  # would reset, and forget the desktop colour, whenever its last client leaves.
  rm -f "$vdLogs/display"
  startOnDisplay Xvfb Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$vdLogs/display"
  vdWaitFor 10 "$startedPid" Xvfb test -s "$vdLogs/display" || return 1
  DISPLAY=":$(cat "$vdLogs/display")"
  export DISPLAY

  if [ -n "$desktop" ]; then
    vdNeed xsetroot || return 1
    xsetroot -solid "#$desktop" || { vdError "xsetroot failed on $DISPLAY"; return 1; }
  fi
  if [ -n "$desktopWindowColour" ]; then desktopWindow "$desktopWindowColour" || return 1; fi
  if [ "$wm" != none ]; then startWm "$wm" || return 1; fi
  if [ "$compositor" != none ]; then startCompositor || return 1; fi
}

# stopVirtualDisplay: stops everything started, the last first, and removes a temporary log folder.
stopVirtualDisplay() {
  local i
  for ((i = ${#vdPids[@]} - 1; i >= 0; i--)); do vdStop "${vdPids[i]}"; done
  vdNames=() vdPids=()
  if [ "$vdOwnLogs" = 1 ]; then rm -rf "$vdLogs"; vdOwnLogs=0; fi
  vdLogs="" vdWm=none vdBus=""
}
