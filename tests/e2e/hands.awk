# Whether a hand lies along a ray from the centre of the clock, read from ImageMagick's text output
# of the clock's window area (`convert SHOT -crop ... -depth 8 txt:-`). Prints "HITS/SAMPLES".
#
#   awk -v side=196 -v angle=DEG -v kind=hour|second -v dark=GREY -f hands.awk AREA.txt
#
# The angle is the hand's, clockwise from twelve o'clock; the hands turn about the area's centre.
# hour: 5 radii from 24 to 40 pixels, each on the axis and 3 pixels to either side; a hit is a
# pixel no brighter than `dark` in any channel. Prints "AXIS/5 SIDES/10": only the 8-pixel-wide
# hour hand reaches the sides (the minute hand is 4 pixels wide), where a sample rounded to its
# pixel may fall on the hand's antialiased edge.
# second: 6 radii from 45 to 70 pixels; a radius hits where the pixel on the axis or one beside it
# is red (red above green by 40 or more): the second hand is a red line a pixel wide. Radii that
# fall on the dial text, a dark red, are not looked at: it prints "HITS/RADII LOOKED AT".
BEGIN {
  pi = atan2(0, -1)
  theta = angle * pi / 180
  c = side / 2
}
NR > 1 {
  split($0, f, /[ ,:()]+/)
  r[f[1], f[2]] = f[3]; g[f[1], f[2]] = f[4]; b[f[1], f[2]] = f[5]
}
function at(radius, offset,    x, y) {
  x = int(c + radius * sin(theta) + offset * cos(theta) + 0.5)
  y = int(c - radius * cos(theta) + offset * sin(theta) + 0.5)
  return x SUBSEP y
}
function isDark(p) { return (p in r) && r[p] <= dark && g[p] <= dark && b[p] <= dark }
function isRed(p) { return (p in r) && r[p] - g[p] >= 40 }
# The dial text's box: 30 pixels below the centre, as wide as the address, at 100 %.
function onText(p,    xy) {
  split(p, xy, SUBSEP)
  return xy[2] >= c + 22 * side / 196 && xy[2] <= c + 38 * side / 196 && (xy[1] - c) ^ 2 <= (50 * side / 196) ^ 2
}
END {
  hits = 0
  if (kind == "hour") {
    sides = 0
    for (radius = 24; radius <= 40; radius += 4) {
      if (isDark(at(radius, 0))) hits++
      for (offset = -3; offset <= 3; offset += 6)
        if (isDark(at(radius, offset))) sides++
    }
    print hits "/5 " sides "/10"
  } else {
    looked = 0
    for (radius = 45; radius <= 70; radius += 5) {
      if (onText(at(radius, 0))) continue
      looked++
      if (isRed(at(radius, -1)) || isRed(at(radius, 0)) || isRed(at(radius, 1))) hits++
    }
    print hits "/" looked
  }
}
