#!/usr/bin/env bash
# Runs the display scale test program at the Wine prefix's LogPixels 144, 192 and 96, each in a
# process of its own: Wine reads the value when a process starts and reports it as the scale of
# every monitor. The value from before (or none) comes back at the end.
#
#   display-scale.sh WINE_RUN TEST_PROGRAM      (CTest runs it; WINE_RUN is the build's wine64-run or wine32-run)
set -euo pipefail
run=$1
program=$2
key='HKCU\Control Panel\Desktop'
saved=$("$run" reg query "$key" /v LogPixels 2>/dev/null | awk '$1 == "LogPixels" { print $3 }' | tr -d '\r') || true
restore() {
  if [ -n "$saved" ]; then
    "$run" reg add "$key" /v LogPixels /t REG_DWORD /d "$((saved))" /f
  else
    "$run" reg delete "$key" /v LogPixels /f
  fi >/dev/null 2>&1 || true
}
trap restore EXIT
status=0
for dpi in 144 192 96; do
  "$run" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  echo "--- LogPixels $dpi"
  LUMIDAL_TEST_DPI=$dpi "$run" "$program" || status=1
done
exit $status
