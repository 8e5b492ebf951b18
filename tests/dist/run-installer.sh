#!/usr/bin/env bash
# The Windows installer tried end to end: the real installers and uninstaller under Wine, in a
# fresh 64-bit prefix of the test's own (with its 32-bit half) on a virtual display of its own.
#
#   tests/dist/run-installer.sh INSTALLER PREVIOUS_INSTALLER WIN64_PROGRAM WINE32_LOADER WORK_DIR
#
# PREVIOUS_INSTALLER is an installer of an earlier version whose programs are WIN64_PROGRAM (and
# its 32-bit twin) with bytes appended (packaging/CMakeLists.txt). WINE32_LOADER is the 32-bit
# Wine loader of build/win32/wine32-loader: the installers are 32-bit programs, and the wine64 beside it
# starts them through it under qemu-i386; that wine64 also makes the prefix (with its 32-bit
# half), runs reg and starts the 64-bit clock.
#
# The run: the earlier version installed silently; the installed clock started from its shortcut,
# dragged, Autostart turned on from its menu; this version installed silently over it while the
# clock runs (the clock is closed, the settings stay); this version once more through the
# installer's pages, whose last one starts the clock where it was; then, with a further clock's
# values stored beside the first clock's, the quiet uninstall command of the uninstall entry while
# the clock runs, and nothing of the clock left in the prefix's files or registry, neither clock's
# key among it. WORK_DIR keeps the prefix, the screenshots and the clock's output.
set -euo pipefail

[ $# -eq 5 ] || { echo "usage: $0 INSTALLER PREVIOUS_INSTALLER WIN64_PROGRAM WINE32_LOADER WORK_DIR" >&2; exit 2; }
installer=$(realpath "$1")
previous=$(realpath "$2")
program64=$(realpath "$3")
wine32=$(realpath "$4")
work=$(realpath -m "$5")
here=$(cd "$(dirname "$0")" && pwd)
wine=$(dirname "$wine32")/wine64
loader=$wine
desktopColour='#3A6EA5'
clockSize=196
product='Quorvane Desktop Clock'
uninstallKey='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\QuorvaneDesktopClock'
runKey='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
# A further clock's key, beside the first clock's settingsKey (wine-lib.sh).
clock2Key='HKCU\Software\Quorvane\Lumidal\Clock2'
appDefaultsKey='HKCU\Software\Wine\AppDefaults\lumidal.exe'

for file in "$installer" "$previous" "$program64" "$wine32" "$wine"; do
  [ -f "$file" ] || { echo "installer test: $file is missing" >&2; exit 1; }
done
version=$(basename "$installer" | sed -n 's/^lumidal-\(.*\)-setup\.exe$/\1/p')
[ -n "$version" ] || { echo "installer test: no version in the name $installer" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/shots"
# No menu entries of the host's desktop for the shortcuts the installer makes: Wine's menu builder
# is off, and what the host's desktop reads lies in WORK_DIR anyway.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export XDG_DATA_HOME="$work/xdg/data" XDG_CONFIG_HOME="$work/xdg/config"
started=$SECONDS

source "$here/../e2e/e2e-lib.sh"
# shellcheck source=../e2e/wine-lib.sh
source "$here/../e2e/wine-lib.sh"
trap cleanup EXIT

# unixPath WINDOWS_PATH: where the file lies in the prefix; windowsVariable NAME: its value.
unixPath() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
windowsVariable() { "$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }

# runInstaller FILE ARGS...: a 32-bit installer or uninstaller (through qemu); it must succeed.
# Its exit code is taken from Windows, through `start /wait`: a process that ends under emulation
# on a busy machine can take longer than wineserver waits for its threads, and then its Linux
# process is killed (status 137) after it has ended on the Windows side.
runInstaller() {
  local file=$1 began=$SECONDS code=0
  shift
  "$wine" start /wait /unix "$file" "$@" >>"$work/installer.log" 2>&1 || code=$?
  [ $code -eq 0 ] || fail "$(basename "$file") $* ended with exit code $code (output: $work/installer.log)"
  step "  $(basename "$file") $* took $((SECONDS - began)) s"
}

# The clock as the Start menu starts it: through its shortcut. Wine's `start` does not learn the
# process of a program it starts through a shortcut (`start /wait` returns at once), so the clock
# is found as a process of this prefix.
startClockFromShortcut() {
  (cd "$work" && exec "$wine" start "$shortcutWin") >>"$work/clock.log" 2>&1
}

# prefixClocks: the process ids of the installed clocks that run in this prefix.
prefixClocks() {
  local pid
  for pid in $(pgrep -f 'Quorvane Desktop Clock\\lumidal\.exe$' || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0
}

# prefixClock: the one clock process of this prefix, into `clock`.
prefixClock() {
  clock=$(prefixClocks)
  [[ $clock =~ ^[0-9]+$ ]] || fail "not one clock process in the prefix: ${clock:-none}"
}

# waitGone SECONDS WHAT: the clock process `clock`, which is no child of this script, ends within
# the time after WHAT.
waitGone() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$clock" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the clock still runs $1 s after $2"
    sleep 0.1
  done
}

# waitClockAt X Y: the clock shows at the point, faded in and ready for the mouse, within 20 s.
waitClockAt() {
  local deadline=$((SECONDS + 20))
  while :; do
    shoot clock
    [ "$(seenPosition "$lastShot")" != "($1, $2)" ] || return 0
    [ $SECONDS -lt $deadline ] || fail "the clock does not show at ($1, $2): it is seen at $(seenPosition "$lastShot")"
    rm -f "$lastShot"
    shotCount=$((shotCount - 1))
    sleep 0.3
  done
}

# noClockStarted: a silent install starts no clock.
noClockStarted() {
  sleep 1
  [ -z "$(prefixClocks)" ] || fail "a silent install started the clock (processes $(prefixClocks | tr '\n' ' '))"
}

# installerPage: which kind of page the installer's window shows, into `page`: "side" for the
# welcome and the finish page, which have a dark picture on their left, "plain" for the others,
# which are light grey there, "none" without the window; its geometry into installerX, ...
installerPage() {
  local id pixel
  # Its caption names the page after a colon: "... Setup: Installation Folder".
  id=$({ xdotool search --onlyvisible --name "^$product Setup" 2>/dev/null || true; } | head -n 1)
  [ -n "$id" ] || { page=none; return; }
  eval "$(xdotool getwindowgeometry --shell "$id" | sed 's/^/installer/')"
  pixel=$(import -window root -crop "1x1+$((installerX + 20))+$((installerY + 100))" -depth 8 rgb:- | od -An -tu1 |
          awk '{ print $1 }')
  if [ "$pixel" -lt 100 ]; then page=side; else page=plain; fi
}

# nextPage side|plain: once the installer shows a page of that kind, presses Return (the default
# button: Next, Install, Finish) until the page is of another kind or the window is gone. Keys go
# to the window under the pointer; a key pressed while the page is still being made can be lost.
nextPage() {
  local deadline=$((SECONDS + 90)) page pressed=0
  while :; do
    installerPage
    if [ "$page" = "$1" ] && [ $SECONDS -ge $pressed ]; then
      sleep 1
      xdotool mousemove $((installerX + installerWIDTH / 2)) $((installerY + installerHEIGHT / 2)) key Return
      pressed=$((SECONDS + 8))
    elif [ "$page" != "$1" ] && [ $pressed -gt 0 ]; then
      return 0
    fi
    [ $SECONDS -lt $deadline ] || { shoot installer; fail "the installer's $1 page did not come or go (now: $page)"; }
    sleep 0.5
  done
}

# installedFilesAre PROGRAM: the program folder holds the program (the same bytes as PROGRAM) and
# the uninstaller, and nothing else; the shortcut is there.
installedFilesAre() {
  local files
  files=$(cd "$installDir" && ls -A | tr '\n' ' ')
  [ "$files" = "lumidal.exe uninstall.exe " ] || fail "the program folder holds: $files"
  cmp -s "$installDir/lumidal.exe" "$1" || fail "the installed lumidal.exe is not $1"
  [ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut"
}

# What a user or Windows sees of the installed program.
expectUninstallEntry() {
  local size kilobytes
  size=$(($(stat -c %s "$installDir/lumidal.exe") + $(stat -c %s "$installDir/uninstall.exe")))
  kilobytes=$((size / 1024))
  valuesAre "$uninstallKey" "DisplayName=REG_SZ:$product" "DisplayVersion=REG_SZ:$1" "Publisher=REG_SZ:Quorvane" \
    "DisplayIcon=REG_SZ:$installDirWin\\lumidal.exe,0" "InstallLocation=REG_SZ:$installDirWin" \
    "UninstallString=REG_SZ:\"$installDirWin\\uninstall.exe\"" \
    "QuietUninstallString=REG_SZ:\"$installDirWin\\uninstall.exe\" /S" \
    NoModify=1 NoRepair=1 EstimatedSize="$kilobytes" || fail "$mismatch"
  step "  uninstall entry: $product $1 by Quorvane, $kilobytes KB, in $installDirWin"
}

# nothingLeft: no file and no registry entry of the clock is left in the prefix.
nothingLeft() {
  [ ! -e "$installDir" ] || fail "the program folder is still there: $(ls -A "$installDir")"
  [ ! -e "$shortcut" ] || fail "the shortcut is still there"
  local found
  found=$(find "$WINEPREFIX/drive_c" \( -iname '*lumidal*' -o -iname '*quorvane*' \) -print)
  [ -z "$found" ] || fail "files of the clock are left: $found"
  valuesAre "$runKey" QuorvaneClock=absent || fail "$mismatch"
  local key
  for key in "$uninstallKey" "$settingsKey" "$clock2Key" 'HKCU\Software\Quorvane'; do
    ! keyExists "$key" || fail "$key is still there"
  done
  # The test's own window setting goes first; then neither hive may name the clock anywhere.
  "$wine" reg delete "$appDefaultsKey" /f >/dev/null 2>&1
  local hive
  for hive in HKCU HKLM; do
    "$wine" reg export "$hive" "$(winePath "$work/$hive.reg")" /y >/dev/null 2>&1 || fail "reg export $hive failed"
    found=$(iconv -f UTF-16 -t UTF-8 "$work/$hive.reg" | grep -i -e lumidal -e quorvane || true)
    [ -z "$found" ] || fail "$hive still names the clock ($work/$hive.reg): $found"
  done
}

# ---------------------------------------------------------------------------------------------
# The run

startDisplay
startWine
installDirWin="$(windowsVariable LOCALAPPDATA)\\Programs\\$product"
installDir=$(unixPath "$installDirWin")
exe="$installDir/lumidal.exe"
shortcutWin="$(windowsVariable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\$product.lnk"
shortcut=$(unixPath "$shortcutWin")
step "display $DISPLAY, prefix $WINEPREFIX, ready"

step "The earlier version, installed silently"
runInstaller "$previous" /S
# The 64-bit program on 64-bit Windows: the earlier build's is the 64-bit one with bytes appended.
cmp -s -n "$(stat -c %s "$program64")" "$installDir/lumidal.exe" "$program64" ||
  fail "the earlier version did not install its 64-bit program"
noClockStarted
valuesAre "$uninstallKey" DisplayVersion=REG_SZ:0.9.0.0 || fail "$mismatch"
! keyExists "$settingsKey" || fail "the installer wrote settings"

step "The installed clock, started from its shortcut"
startClockFromShortcut
x0=$((screenWidth - clockSize)) y0=0
waitClockAt "$x0" "$y0"
prefixClock
step "  the clock shows at ($x0, $y0) (process $clock)"
dx=-300 dy=200
drag $((x0 + 181)) $((y0 + 98)) "$dx" "$dy"
x1=$((x0 + dx)) y1=$((y0 + dy))
waitClockAt "$x1" "$y1"
expectSettings PosLeft="$x1" PosTop="$y1"
choose $((x1 + 181)) $((y1 + 98)) "Options/Autostart"
autostart="\"$installDirWin\\lumidal.exe\""
valuesAre "$runKey" "QuorvaneClock=REG_SZ:$autostart" || fail "$mismatch"
step "  Autostart: $autostart, the installed program's path as the clock knows it"

step "This version, installed silently over it while the clock runs"
runInstaller "$installer" /S
# The installer waits for the clock's Windows process; its Linux process ends a moment later.
waitGone 3 "the installer has ended"
step "  the installer closed the clock and waited for its end"
installedFilesAre "$program64"
expectUninstallEntry "$version"
settingsAre PosLeft="$x1" PosTop="$y1" || fail "the upgrade lost the settings: $mismatch"
valuesAre "$runKey" "QuorvaneClock=REG_SZ:$autostart" || fail "the upgrade lost Autostart: $mismatch"
noClockStarted
step "  the settings and Autostart are kept"

step "This version again, through the installer's pages"
began=$SECONDS
"$wine" start /wait /unix "$installer" >>"$work/installer.log" 2>&1 &
installerPid=$!
nextPage side   # Welcome: Next
nextPage plain  # the folder, the one installed in: Install (the next page, the progress, is plain too)
nextPage side   # Finish, with "Start the clock" checked
wait "$installerPid" || fail "the installer ended with exit code $?"
waitClockAt "$x1" "$y1"
prefixClock
step "  took $((SECONDS - began)) s; its last page started the clock, at ($x1, $y1) where it was"
installedFilesAre "$program64"
choose $((x1 + 181)) $((y1 + 98)) "Close"
waitGone 10 '"Close"'

step "The clock started once more"
# Started by the test itself this time, so that its exit code can be seen.
startClock
waitClockAt "$x1" "$y1"
step "  the clock shows at ($x1, $y1)"

step "The quiet uninstall command, while the clock runs"
# A second clock's values, stored as the program stores them: the uninstall removes them too.
"$wine" reg add "$clock2Key" /v PosLeft /t REG_DWORD /d 40 /f >/dev/null 2>&1 || fail "reg add $clock2Key failed"
valuesAre "$clock2Key" PosLeft=40 || fail "$mismatch"
readValues "$uninstallKey"
quiet=${setting[QuietUninstallString]#REG_SZ }
[[ $quiet =~ ^\"([^\"]+)\"\ (.*)$ ]] || fail "the quiet uninstall command is $quiet"
uninstaller=$(unixPath "${BASH_REMATCH[1]}")
read -ra quietArguments <<<"${BASH_REMATCH[2]}"
# The uninstaller copies itself to the temporary folder, starts the copy and ends; the copy ends
# the clock, then removes everything, the uninstall entry last.
runInstaller "$uninstaller" "${quietArguments[@]}"
waitClockEnd 20 "the uninstaller started"
step "  the clock was closed as its \"Close\" closes it (exit code 0)"
deadline=$((SECONDS + 30))
while keyExists "$uninstallKey"; do
  [ $SECONDS -lt $deadline ] || fail "the uninstall entry is still there 30 s after the uninstaller started"
  sleep 0.5
done
nothingLeft
step "  nothing of the clock is left in the prefix's files or registry"

step "PASS in $((SECONDS - started)) s"
