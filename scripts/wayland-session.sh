# shellcheck shell=bash
# A headless Wayland session of a script's own, the sibling of virtual-display.sh for the clock in
# a Wayland desktop: a compositor (sway, KWin or mutter) with XWayland on one output of 1280 x 800,
# a desktop colour where the compositor takes one, and a pointer the script moves and clicks.
#
#   source scripts/wayland-session.sh
#   trap stopWaylandSession EXIT
#   startWaylandSession [--logs DIR] [--compositor sway|kwin|mutter] [--background RRGGBB]
#                       [--pointer-program PATH] || exit 1
#
# Compositors refuse to run as root, so the session runs as the user lumidal-wl (made here when
# missing), with a folder of its own under /tmp: the session's XDG_RUNTIME_DIR (mode 0700), HOME
# and the programs it runs. Root calls it, as the tests run under CI; the user lumidal-wl may call
# it too; anyone else is told that it cannot.
#   --logs DIR               the programs' output goes to DIR/NAME.log (a temporary folder,
#                            removed at the end, unless told)
#   --compositor NAME        sway (the default), kwin or mutter
#   --background RRGGBB      the desktop's colour: sway paints it (swaybg); KWin and mutter alone
#                            paint no desktop, theirs stays black, and they are told nothing
#   --pointer-program PATH   virtual-pointer (built from tests/e2e/wayland/VirtualPointer.c), for
#                            sway; the one on PATH unless told
# Each part runs, and answers, when the function returns: the compositor, XWayland (xdpyinfo
# answers), the pointer. It fails with a message on standard error when a tool is missing or a
# part does not answer within 30 s, and leaves running what it started, for stopWaylandSession.
#
# Then, for the calling script:
#   runInSession CMD...          runs the command as the user with the session's environment
#                                (WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DISPLAY and XAUTHORITY of
#                                XWayland, SWAYSOCK for sway, the session bus for KWin and mutter),
#                                in the foreground, and returns its status. Its standard streams
#                                are the caller's, so `runInSession grim - >FILE` writes a file
#                                the user could not.
#   runInSession --child CMD...  sway only: sway starts the command itself (swaymsg exec), as its
#                                child with sway's own environment; it returns at once, and the
#                                program's output goes to sway's log. For a program that must be
#                                sway's child; anything else runs plainly.
#   startInSession NAME CMD...   starts the command plainly as the user in the background, output
#                                to NAME.log, and registers it (process id in `startedPid`);
#                                stopInSession NAME stops it earlier than stopWaylandSession.
#   sessionScreenshot FILE       a PNG of the whole output: grim on sway; on KWin its ScreenShot2
#                                D-Bus interface (grim needs wlr-screencopy, which KWin lacks);
#                                mutter alone has none that works here (no wlr-screencopy, and its
#                                ScreenCast needs a PipeWire daemon), so it fails there.
#   pointer COMMAND              move X Y | press BUTTON | release BUTTON | click BUTTON | sleep MS
#                                (BUTTON left or right); returns once the compositor has it. On
#                                sway through virtual-pointer, a pointer device of the compositor
#                                (`waylandPointerKind` is virtual). KWin and mutter offer no such
#                                protocol to a client: there xdotool moves XWayland's pointer
#                                (XTEST; kind xtest), which X windows alone see, and the
#                                compositor not at all.
#   stopWaylandSession           stops everything started, the last first, then any program left
#                                of the session (found by the session's mark in its environment),
#                                and removes the session's folder and a temporary log folder.
# The functions must run in the script's own shell (not in $(...)), which keeps the pointer's pipes
# and has to wait for the processes they start.

# shellcheck source=processes.sh
source "$(dirname "${BASH_SOURCE[0]}")/processes.sh"

wsUser=lumidal-wl
wsUid=""
wsGid=""
wsNames=()         # what was started, in order: names, and their process ids
wsPids=()
wsLogs=""          # where the output goes
wsOwnLogs=0        # 1 when wsLogs is a temporary folder of ours
wsDir=""           # the session's folder: run/ (XDG_RUNTIME_DIR), home/, bin/
wsCompositor=""
wsBaseEnv=()       # the environment of everything run as the user, NAME=VALUE
wsSessionEnv=()    # what the running session adds: its displays
wsAsUserCommand=() # see wsUserPrefix
wsPointerIn=""     # the shell's ends of virtual-pointer's standard input and output
wsPointerOut=""
wsPointerPid=""
wsPointerLine=""   # its last line of output
waylandPointerKind=none
startedPid=""      # the process id of the last startInSession
readonly wsWidth=1280 wsHeight=800 wsTimeout=30
readonly wsPath=/usr/local/bin:/usr/bin:/bin # the PATH of the session's programs

wsError() { echo "wayland-session: $*" >&2; return 1; }

# wsNeed TOOL:PACKAGE...: fails naming the first tool that is not on the session's PATH, and its
# Debian package.
wsNeed() {
  local pair
  for pair in "$@"; do
    PATH=$wsPath command -v "${pair%%:*}" >/dev/null || { wsError "${pair%%:*} is missing (Debian package ${pair#*:})"; return 1; }
  done
}

# wsRegister NAME PID: a process that stopWaylandSession (or stopInSession NAME) stops.
wsRegister() {
  wsNames+=("$1")
  wsPids+=("$2")
}

wsStop() { stopProcess "$1"; }

# wsWaitFor SECONDS PID WHAT COMMAND...: waitForCommand for the session's processes.
wsWaitFor() { waitForCommand wsError "$1" "$2" "$3" "$wsLogs" "${@:4}"; }

# wsUserPrefix: sets `wsAsUserCommand` to what runs a command as the session's user with the
# session's environment and nothing else. setpriv and env execute the command in place, so that a
# command started in the background with it has its own process id in $!.
wsUserPrefix() {
  wsAsUserCommand=(env -i "${wsBaseEnv[@]}" "${wsSessionEnv[@]}")
  [ "$EUID" != 0 ] || wsAsUserCommand=(setpriv --reuid="$wsUid" --regid="$wsGid" --clear-groups "${wsAsUserCommand[@]}")
}

# wsAsUser CMD...: runs the command as the session's user, in the foreground.
wsAsUser() {
  wsUserPrefix
  "${wsAsUserCommand[@]}" "$@"
}

# wsEnsureUser: the user the session runs as, made when missing (by root only).
wsEnsureUser() {
  if [ "$EUID" != 0 ]; then
    [ "$(id -un)" = "$wsUser" ] ||
      { wsError "cannot start a session as $(id -un): run it as root (it runs the session as $wsUser) or as $wsUser"; return 1; }
  elif ! id -u "$wsUser" >/dev/null 2>&1; then
    # Another script may make it at the same moment: what counts is that it exists afterwards.
    useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$wsUser" ||
      id -u "$wsUser" >/dev/null 2>&1 || { wsError "could not make the user $wsUser"; return 1; }
  fi
  wsUid=$(id -u "$wsUser") || { wsError "no user $wsUser"; return 1; }
  wsGid=$(id -g "$wsUser")
}

# wsStartCompositor NAME COMMAND...: starts the command (the compositor, or a program in its session)
# as the user in the background, output to NAME.log, and registers it; its process id in startedPid.
wsStartCompositor() {
  local name=$1
  shift
  wsUserPrefix
  "${wsAsUserCommand[@]}" "$@" >>"$wsLogs/$name.log" 2>&1 &
  startedPid=$!
  wsRegister "$name" "$startedPid"
}

# wsSessionEnvScript: a script that the compositor runs once its displays are up; it writes the
# variables that name them to session.env, which is how this file learns them. With --stay it then
# waits to be stopped (mutter ends with the program it started).
wsSessionEnvScript() {
  cat >"$wsDir/bin/session-env" <<EOF
#!/bin/sh
printf '%s\n' "WAYLAND_DISPLAY=\$WAYLAND_DISPLAY" "DISPLAY=\$DISPLAY" "XAUTHORITY=\${XAUTHORITY:-}" \\
  >"$wsDir/session.env.part" && mv "$wsDir/session.env.part" "$wsDir/session.env"
[ "\${1:-}" != --stay ] || exec sleep infinity
EOF
  chmod 755 "$wsDir/bin/session-env"
}

# wsReadSessionEnv: takes the displays from session.env into wsSessionEnv.
wsReadSessionEnv() {
  local line
  wsSessionEnv=()
  while IFS= read -r line; do
    case "$line" in
      WAYLAND_DISPLAY=?* | DISPLAY=?* | XAUTHORITY=?*) wsSessionEnv+=("$line") ;;
    esac
  done <"$wsDir/session.env"
  [ "$wsCompositor" != sway ] || wsSessionEnv+=("SWAYSOCK=$wsDir/run/sway-ipc.sock")
  [[ " ${wsSessionEnv[*]} " == *" DISPLAY="* ]] || { wsError "$wsCompositor started no XWayland"; return 1; }
}

# wsStartBus: a session bus for the compositor (KWin and mutter need one), in the runtime folder.
wsStartBus() {
  local bus="$wsDir/run/bus"
  wsStartCompositor session-bus dbus-daemon --session --nofork --nopidfile --address="unix:path=$bus"
  wsWaitFor 10 "$startedPid" "the session bus" test -S "$bus" || return 1
  wsBaseEnv+=("DBUS_SESSION_BUS_ADDRESS=unix:path=$bus")
}

wsStartSway() {
  local background=$1 config="$wsDir/home/sway.config"
  {
    echo "output * mode ${wsWidth}x$wsHeight"
    [ -z "$background" ] || echo "output * bg #$background solid_color"
    echo "xwayland enable"
    echo "exec $wsDir/bin/session-env"
  } >"$config"
  # sway makes its IPC socket where SWAYSOCK says when nothing is there yet.
  wsStartCompositor sway env SWAYSOCK="$wsDir/run/sway-ipc.sock" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$config"
  local swayPid=$startedPid
  wsWaitFor $wsTimeout "$swayPid" sway test -s "$wsDir/session.env" || return 1
  wsReadSessionEnv || return 1
  wsWaitFor $wsTimeout "$swayPid" "sway's IPC" wsAsUser swaymsg -t get_version
}

wsStartKwin() {
  # A plain copy: the installed kwin_wayland carries a file capability, which a sandbox may refuse
  # to execute; KWin knows itself by the end of its file name.
  cp "$(PATH=$wsPath command -v kwin_wayland)" "$wsDir/bin/kwin_wayland" || { wsError "could not copy kwin_wayland"; return 1; }
  wsStartBus || return 1
  # KWin grants screenshots through ScreenShot2 only to a program whose desktop file lists the
  # interface; the check is off, as the only bus it answers on is the session's own (a socket in
  # the 0700 runtime folder).
  wsStartCompositor kwin env KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 "$wsDir/bin/kwin_wayland" --virtual --xwayland \
    --width $wsWidth --height $wsHeight --socket wayland-0 --no-lockscreen --no-global-shortcuts --no-kactivities \
    "$wsDir/bin/session-env"
  wsWaitFor $wsTimeout "$startedPid" kwin_wayland test -s "$wsDir/session.env" || return 1
  wsReadSessionEnv
}

wsStartMutter() {
  wsStartBus || return 1
  # GSettings in memory: the session reads the defaults, and writes nothing to a dconf database.
  wsStartCompositor mutter env GSETTINGS_BACKEND=memory mutter --headless --wayland \
    --virtual-monitor ${wsWidth}x$wsHeight --wayland-display wayland-0 -- "$wsDir/bin/session-env" --stay
  wsWaitFor $wsTimeout "$startedPid" mutter test -s "$wsDir/session.env" || return 1
  wsReadSessionEnv
}

# wsStartPointer PROGRAM: virtual-pointer in the session, its standard input and output on two
# pipes whose other ends the shell keeps; returns once it said "ready".
wsStartPointer() {
  install -m 755 "$1" "$wsDir/bin/virtual-pointer" || { wsError "could not copy $1"; return 1; }
  mkfifo "$wsDir/pointer.in" "$wsDir/pointer.out" || return 1
  # Opened for reading and writing, neither open waits for the other side.
  exec {wsPointerIn}<>"$wsDir/pointer.in" {wsPointerOut}<>"$wsDir/pointer.out"
  wsUserPrefix
  "${wsAsUserCommand[@]}" "$wsDir/bin/virtual-pointer" $wsWidth $wsHeight <"$wsDir/pointer.in" >"$wsDir/pointer.out" \
    2>>"$wsLogs/virtual-pointer.log" &
  wsPointerPid=$!
  wsRegister virtual-pointer "$wsPointerPid"
  wsPointerAnswer || return 1
  [ "$wsPointerLine" = ready ] ||
    { wsError "virtual-pointer said '$wsPointerLine' (see $wsLogs/virtual-pointer.log)"; return 1; }
  waylandPointerKind=virtual
}

# wsPointerAnswer: virtual-pointer's next line of output, within 10 s, into `wsPointerLine`; fails
# when it has ended, saying what it wrote on standard error.
wsPointerAnswer() {
  local deadline=$((SECONDS + 10))
  until IFS= read -r -t 0.5 -u "$wsPointerOut" wsPointerLine; do
    if ! kill -0 "$wsPointerPid" 2>/dev/null; then
      wsError "virtual-pointer ended: $(tail -n 1 "$wsLogs/virtual-pointer.log" 2>/dev/null)"
      return 1
    fi
    [ $SECONDS -lt $deadline ] || { wsError "virtual-pointer did not answer within 10 s"; return 1; }
  done
}

# startWaylandSession [OPTIONS]: see the top of this file.
startWaylandSession() {
  local compositor=sway background="" pointerProgram=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --logs) wsLogs=$2; shift 2 ;;
      --compositor) compositor=$2; shift 2 ;;
      --background) background=$2; shift 2 ;;
      --pointer-program) pointerProgram=$2; shift 2 ;;
      *) wsError "unknown option $1"; return 1 ;;
    esac
  done
  [ -z "$background" ] || [[ $background =~ ^[0-9A-Fa-f]{6}$ ]] || { wsError "the colour '$background' is not RRGGBB"; return 1; }
  wsNeed setpriv:util-linux Xwayland:xwayland xdpyinfo:x11-utils || return 1
  case "$compositor" in
    sway)
      wsNeed sway:sway swaymsg:sway grim:grim || return 1
      [ -z "$background" ] || wsNeed swaybg:swaybg || return 1
      pointerProgram=${pointerProgram:-$(command -v virtual-pointer || true)}
      [ -x "${pointerProgram:-/nonexistent}" ] ||
        { wsError "virtual-pointer is missing: build tests/e2e/wayland/VirtualPointer.c and give --pointer-program"; return 1; } ;;
    kwin) wsNeed kwin_wayland:kwin-wayland dbus-daemon:dbus gdbus:libglib2.0-bin convert:imagemagick xdotool:xdotool || return 1 ;;
    mutter) wsNeed mutter:mutter dbus-daemon:dbus xdotool:xdotool || return 1 ;;
    *) wsError "no compositor '$compositor' (sway, kwin or mutter)"; return 1 ;;
  esac
  wsEnsureUser || return 1
  wsCompositor=$compositor
  if [ -z "$wsLogs" ]; then
    wsLogs=$(mktemp -d "${TMPDIR:-/tmp}/wayland-session.XXXXXX") || return 1
    wsOwnLogs=1
  fi
  mkdir -p "$wsLogs"

  wsDir=$(mktemp -d /tmp/lumidal-wl.XXXXXX) || { wsError "could not make the session's folder"; return 1; }
  mkdir -m 700 "$wsDir/run" "$wsDir/home" && mkdir -m 755 "$wsDir/bin" || return 1
  [ "$EUID" != 0 ] || chown -R "$wsUid:$wsGid" "$wsDir" || return 1
  # LUMIDAL_WL_SESSION marks every process of the session, the compositor's children included.
  wsBaseEnv=("HOME=$wsDir/home" "USER=$wsUser" "LOGNAME=$wsUser" "PATH=$wsPath" "LANG=C.UTF-8"
    "XDG_RUNTIME_DIR=$wsDir/run" "LUMIDAL_WL_SESSION=$wsDir")
  wsSessionEnv=()
  wsSessionEnvScript

  case "$compositor" in
    sway) wsStartSway "$background" ;;
    kwin) wsStartKwin ;;
    mutter) wsStartMutter ;;
  esac || return 1
  if [ -n "$background" ] && [ "$compositor" != sway ]; then
    echo "wayland-session: $compositor paints no desktop colour; the desktop stays black" >&2
  fi
  # A lazily started XWayland (sway's) starts now.
  wsWaitFor $wsTimeout "${wsPids[-1]}" "$compositor (waiting for XWayland)" wsAsUser xdpyinfo || return 1

  if [ "$compositor" = sway ]; then
    wsStartPointer "$pointerProgram" || return 1
  else
    waylandPointerKind=xtest
  fi
}

# runInSession [--child] CMD...: see the top of this file.
runInSession() {
  [ -n "$wsCompositor" ] || { wsError "no session"; return 1; }
  if [ "${1:-}" = --child ]; then
    shift
    [ $# -gt 0 ] || { wsError "runInSession --child: no command"; return 1; }
    [ "$wsCompositor" = sway ] || { wsError "only sway starts programs when told (runInSession --child)"; return 1; }
    local command
    printf -v command '%q ' "$@"
    wsAsUser swaymsg exec -- "$command" >/dev/null
  else
    [ $# -gt 0 ] || { wsError "runInSession: no command"; return 1; }
    wsAsUser "$@"
  fi
}

# startInSession NAME CMD...: see the top of this file.
startInSession() {
  [ -n "$wsCompositor" ] || { wsError "no session"; return 1; }
  wsStartCompositor "$@"
}

# stopInSession NAME: stops the process last registered under the name, if it runs.
stopInSession() {
  local i
  for ((i = ${#wsNames[@]} - 1; i >= 0; i--)); do
    if [ "${wsNames[i]}" = "$1" ]; then
      wsStop "${wsPids[i]}"
      wsNames=("${wsNames[@]:0:i}" "${wsNames[@]:i+1}")
      wsPids=("${wsPids[@]:0:i}" "${wsPids[@]:i+1}")
      return 0
    fi
  done
}

# sessionScreenshot FILE: see the top of this file.
sessionScreenshot() {
  local file=$1
  case "$wsCompositor" in
    sway)
      runInSession grim -t png - >"$file" || { wsError "grim failed"; return 1; } ;;
    kwin) wsKwinScreenshot "$file" ;;
    mutter) wsError "mutter alone offers no screenshot here (no wlr-screencopy; its ScreenCast needs PipeWire)" ;;
    *) wsError "no session" ;;
  esac
}

# wsKwinScreenshot FILE: KWin writes the workspace's pixels, raw, into a pipe it is given and
# answers with their layout; ImageMagick makes the PNG.
wsKwinScreenshot() {
  local pipe="$wsDir/screenshot.pipe" raw="$wsDir/screenshot.raw" answer catPid
  rm -f "$pipe" && mkfifo "$pipe" || return 1
  timeout 20 cat "$pipe" >"$raw" &
  catPid=$!
  answer=$(runInSession gdbus call --session --dest org.kde.KWin --object-path /org/kde/KWin/ScreenShot2 \
    --method org.kde.KWin.ScreenShot2.CaptureWorkspace '{}' 3 3>"$pipe") ||
    { wsStop "$catPid"; wsError "KWin took no screenshot"; return 1; }
  # The pipe ends when KWin has written everything and closed its end.
  wait "$catPid" || { wsError "KWin's screenshot did not come"; return 1; }
  local width height stride format
  width=$(sed -n "s/.*'width': <uint32 \([0-9]*\)>.*/\1/p" <<<"$answer")
  height=$(sed -n "s/.*'height': <uint32 \([0-9]*\)>.*/\1/p" <<<"$answer")
  stride=$(sed -n "s/.*'stride': <uint32 \([0-9]*\)>.*/\1/p" <<<"$answer")
  format=$(sed -n "s/.*'format': <uint32 \([0-9]*\)>.*/\1/p" <<<"$answer")
  # Qt's 32-bit formats (RGB32 4, ARGB32 5, premultiplied 6) are B, G, R, A bytes on this machine.
  case "$format" in 4 | 5 | 6) ;; *) wsError "KWin's screenshot is in Qt's format '$format': $answer"; return 1 ;; esac
  if [ -z "$width" ] || [ -z "$height" ] || [ -z "$stride" ] || [ "$(stat -c %s "$raw")" != $((stride * height)) ]; then
    wsError "KWin's screenshot is not what it said: $answer"
    return 1
  fi
  convert -size "$((stride / 4))x$height" -depth 8 "bgra:$raw" -crop "${width}x$height+0+0" +repage -alpha off \
    "png:$file" || { wsError "convert could not make $file"; return 1; }
  rm -f "$raw" "$pipe"
}

# pointer COMMAND...: see the top of this file.
pointer() {
  case "$waylandPointerKind" in
    virtual)
      printf '%s\n' "$*" >&"$wsPointerIn"
      wsPointerAnswer || return 1
      [ "$wsPointerLine" = ok ] || { wsError "virtual-pointer said '$wsPointerLine' to '$*'"; return 1; } ;;
    xtest) wsXtestPointer "$@" ;;
    *) wsError "no pointer: no session" ;;
  esac
}

# wsXtestPointer COMMAND...: the pointer's commands as xdotool's, in XWayland.
wsXtestPointer() {
  local -A number=([left]=1 [right]=3)
  if [ "$1" = move ] && [ $# = 3 ] && [[ $2 =~ ^[0-9]+$ && $3 =~ ^[0-9]+$ ]]; then
    runInSession xdotool mousemove --sync "$2" "$3"
  elif [ "$1" = sleep ] && [ $# = 2 ] && [[ $2 =~ ^[0-9]+$ ]]; then
    sleep "$(printf '%d.%03d' $(($2 / 1000)) $(($2 % 1000)))"
  elif [ $# = 2 ] && [[ $2 == left || $2 == right ]]; then
    case "$1" in
      press) runInSession xdotool mousedown "${number[$2]}" ;;
      release) runInSession xdotool mouseup "${number[$2]}" ;;
      click) runInSession xdotool click "${number[$2]}" ;;
      *) wsError "unknown pointer command: $*" ;;
    esac
  else
    wsError "unknown pointer command: $*"
  fi
}

# wsSessionProcesses: the process ids of the user's processes that carry this session's mark.
wsSessionProcesses() {
  local pid
  for pid in $(pgrep -u "$wsUid" 2>/dev/null); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "LUMIDAL_WL_SESSION=$wsDir" && echo "$pid"
  done
}

# stopWaylandSession: see the top of this file.
stopWaylandSession() {
  local i pid lock
  [ -z "$wsPointerIn" ] || exec {wsPointerIn}>&- {wsPointerOut}<&-
  wsPointerIn="" wsPointerOut="" wsPointerPid="" waylandPointerKind=none
  for ((i = ${#wsPids[@]} - 1; i >= 0; i--)); do wsStop "${wsPids[i]}"; done
  wsNames=() wsPids=()
  if [ -n "$wsDir" ] && [ -n "$wsUid" ]; then
    # What the compositor started and outlived it (sway's children, a program run with --child).
    for pid in $(wsSessionProcesses); do wsStop "$pid"; done
    # XWayland's sockets and lock files when a killed server left them.
    for lock in /tmp/.X*-lock; do
      [ "$(stat -c %u "$lock" 2>/dev/null)" = "$wsUid" ] || continue
      kill -0 "$(tr -dc 0-9 <"$lock")" 2>/dev/null && continue
      i=${lock#/tmp/.X}
      rm -f "$lock" "/tmp/.X11-unix/X${i%-lock}"
    done
    rm -rf "$wsDir"
  fi
  if [ "$wsOwnLogs" = 1 ]; then rm -rf "$wsLogs"; wsOwnLogs=0; fi
  wsLogs="" wsDir="" wsCompositor="" wsBaseEnv=() wsSessionEnv=()
}
