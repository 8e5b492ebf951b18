#!/usr/bin/env bash
# Runs a command with what Windows programs need under Wine: an X display (a private Xvfb when
# DISPLAY is unset), a private Wine prefix and one wineserver kept alive for the whole command,
# so that each program started inside does not pay for a wineserver start-up.
#
#   scripts/with-wine.sh [--fresh-prefix] [--prefix DIR] command args...
#
# The prefix defaults to build/wine/prefix. --fresh-prefix deletes it first.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
prefix="$here/build/wine/prefix"
fresh=0
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh-prefix) fresh=1; shift ;;
    --prefix) prefix=$(realpath -m "$2"); shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--fresh-prefix] [--prefix DIR] command args..." >&2; exit 2; }

export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs in a new prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine_dir=/usr/lib/wine

xvfb_pid=""
cleanup() {
  "$wine_dir/wineserver" -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then export DISPLAY=":$n"; break; fi
    xvfb_pid=""
  done
  [ -n "${DISPLAY:-}" ] || { echo "with-wine: could not start Xvfb" >&2; exit 1; }
fi

if [ "$fresh" = 1 ]; then rm -rf "$WINEPREFIX"; fi
mkdir -p "$WINEPREFIX"
"$wine_dir/wineserver" -p
# Wine's background services start with the first program of a session and live as long as the
# wineserver; started here with their output discarded, they cannot hold the command's output
# open (a test runner would otherwise wait for them). On a new prefix this also initialises it.
"$wine_dir/wine64" wineboot >/dev/null 2>&1

"$@"
