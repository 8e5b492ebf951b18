#!/usr/bin/env bash
# Captures the README's pictures: the clock running under wine64 on a virtual display with a
# compositing manager (with its menu open in the second), the same at 200 % (the prefix's
# LogPixels 192), three clocks of one program in three time zones, and a frame rendered as Windows
# composes it.
#   scripts/readme-screenshots.sh   (after building the native and win64 presets)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/docs"
mkdir -p "$out"
export out exe="$here/build/win64/app/lumidal.exe"

capture() {
  "$WINE64" "$exe" &
  local clock=$!
  sleep 8  # start, the fade-in and the colour steps
  local width
  width=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1] }')
  local left=$((width - 196))
  import -window root -crop "216x206+$((left - 10))+0" +repage "$out/clock-wine.png"
  xdotool mousemove $((left + 98)) 98 click 3
  sleep 1
  import -window root -crop "330x300+$((left - 134))+0" +repage "$out/clock-menu-wine.png"
  xdotool key Escape
  kill $clock 2>/dev/null || true
  wait $clock 2>/dev/null || true

  # At 200 %: Wine gives every process it starts the prefix's LogPixels as its display scale.
  local desktop='HKCU\Control Panel\Desktop'
  "$WINE64" reg add "$desktop" /v LogPixels /t REG_DWORD /d 192 /f >/dev/null
  "$WINE64" "$exe" &
  clock=$!
  sleep 8
  left=$((width - 392))
  import -window root -crop "412x402+$((left - 10))+0" +repage "$out/clock-wine-200.png"
  kill $clock 2>/dev/null || true
  wait $clock 2>/dev/null || true
  "$WINE64" reg delete "$desktop" /v LogPixels /f >/dev/null

  # Three clocks side by side from the top right corner: the local time, Tokyo, New York.
  local key='HKCU\Software\Quorvane\Lumidal'
  "$WINE64" reg add "$key\Settings" /v PosLeft /t REG_DWORD /d 1084 /f >/dev/null
  "$WINE64" reg add "$key\Settings" /v PosTop /t REG_DWORD /d 0 /f >/dev/null
  local number left zone
  for number in 2:888:Asia/Tokyo 3:692:America/New_York; do
    IFS=: read -r number left zone <<<"$number"
    "$WINE64" reg add "$key\Clock$number" /v PosLeft /t REG_DWORD /d "$left" /f >/dev/null
    "$WINE64" reg add "$key\Clock$number" /v PosTop /t REG_DWORD /d 0 /f >/dev/null
    "$WINE64" reg add "$key\Clock$number" /v TimeZone /t REG_SZ /d "$zone" /f >/dev/null
  done
  xdotool mousemove 0 0  # off the clocks, or one of them shows its date
  "$WINE64" "$exe" &
  clock=$!
  sleep 8
  import -window root -crop "608x206+$((width - 598))+0" +repage "$out/clocks-three-zones-wine.png"
  kill $clock 2>/dev/null || true
  wait $clock 2>/dev/null || true
}
export -f capture
rm -rf "$here/build/wine/readme"
"$here/scripts/with-wine.sh" --prefix "$here/build/wine/readme" --desktop 3A6EA5 bash -c capture
"$here/build/native/tools/lumidal-render" --time 10:10:30 --hit-disc --over 3A6EA5 --out "$out/clock-windows.png"
echo "Pictures in $out"
