# What the end-to-end scripts of the Windows program share besides e2e-lib.sh, sourced after it:
# the Wine prefix and its wineserver, the program's start, the registry, and what is stopped at
# the end.
#
# The sourcing script sets, before it calls any of these: work, exe and loader (the clock's
# executable and the Wine loader that starts it), wine (the wine64 that initialises the prefix and
# runs reg), and exports WINEPREFIX. cleanup, to be its EXIT trap, stops the clock, the wineserver
# and the display.
wineserver=/usr/lib/wine/wineserver
productKey='HKCU\Software\Quorvane\Lumidal'
settingsKey="$productKey\Settings"

clockPid=""
cleanup() {
  if [ -n "$clockPid" ]; then kill "$clockPid" 2>/dev/null || true; fi
  "$wineserver" -k >/dev/null 2>&1 || true
  stopVirtualDisplay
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

startClock() {
  (cd "$(dirname "$exe")" && exec "$loader" "$exe") >>"$work/clock.log" 2>&1 &
  clockPid=$!
}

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

# settingsAre NAME=VALUE...: valuesAre for the first clock's settings key, or the key of the clock
# that settingsGroup names (e2e-lib.sh's expectSettings waits for it).
settingsAre() { valuesAre "$productKey\\$settingsGroup" "$@"; }

# clockStored N: whether clock N's key exists.
clockStored() { keyExists "$productKey\\Clock$1"; }

# textSetting TEXT: a stored text as settingsAre takes it: a REG_SZ.
textSetting() { echo "REG_SZ:$1"; }

# storeSettings [NAME=VALUE...]: the clock's stored settings become exactly these (none when none
# is given): its company key goes, and the values are imported in one reg call. VALUE is a number
# for a DWORD, REG_SZ:TEXT for a string.
storeSettings() {
  local pair name value file="$work/settings.reg"
  {
    printf 'REGEDIT4\n\n[-HKEY_CURRENT_USER\\Software\\Quorvane]\n'
    [ $# -eq 0 ] || printf '\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Lumidal\\Settings]\n'
    for pair in "$@"; do
      name=${pair%%=*} value=${pair#*=}
      case "$value" in
        REG_SZ:*) printf '"%s"="%s"\n' "$name" "${value#REG_SZ:}" ;;
        *) printf '"%s"=dword:%08x\n' "$name" $((value & 0xFFFFFFFF)) ;;
      esac
    done
  } >"$file"
  "$wine" reg import "$(winePath "$file")" >/dev/null 2>&1 || fail "reg import $file failed"
}

keyExists() { "$wine" reg query "$1" >/dev/null 2>&1; }
