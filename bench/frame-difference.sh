#!/usr/bin/env bash
# The largest difference, in any channel of any pixel, between the frames two builds of
# lumidal-render draw for the same times: through 12 hours (the hands' whole cycle) every STEP
# seconds, at each display scale given. For a change of the drawing that may move pixels a little:
# how far its frames lie from the frames before it.
#
#   bench/frame-difference.sh OLD_RENDER NEW_RENDER [STEP] [SCALE...]     (37 s; scales 1 and 2)
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 OLD_RENDER NEW_RENDER [STEP] [SCALE...]" >&2; exit 2; }
old=$1 new=$2 step=${3:-37}
shift $(($# < 3 ? $# : 3))
scales=("$@")
[ ${#scales[@]} -gt 0 ] || scales=(1 2)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for scale in "${scales[@]}"; do
  worst=0 worstAt="" frames=0
  for ((t = 0; t < 12 * 3600; t += step)); do
    time=$(printf '%02d:%02d:%02d' $((t / 3600)) $((t / 60 % 60)) $((t % 60)))
    "$old" --time "$time" --scale "$scale" --out "$work/old.png" >/dev/null
    "$new" --time "$time" --scale "$scale" --out "$work/new.png" >/dev/null
    # The peak absolute error over all channels, in ImageMagick's quantum (0..65535), as 0..255.
    pae=$({ compare -metric PAE "$work/old.png" "$work/new.png" null: 2>&1 || true; } | awk '{ print int($1 / 257 + 0.5) }')
    frames=$((frames + 1))
    if [ "$pae" -gt "$worst" ]; then worst=$pae worstAt=$time; fi
  done
  echo "scale $scale: $frames frames, largest difference $worst${worstAt:+ (at $worstAt)}"
done
