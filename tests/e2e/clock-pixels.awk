# Compares one screenshot of the clock window with the clock's own artwork.
#
#   awk -v k=ALPHA -v hand=LEVEL -v desktop="R G B" -f clock-pixels.awk reference.txt window.txt
#
# reference.txt: one line per window pixel, "x y r g b a glassAlpha": the face image's pixel and
# the glass image's alpha at that point (the artwork's own files, made into text by run-e2e.sh).
# window.txt: ImageMagick's text form ("x,y: (r,g,b) ...") of the 196 x 196 screen area where the
# clock is expected.
#
# Wine shows a layered window on a display without a compositor as a shape: pixels of alpha 0 show
# the desktop, every other pixel is drawn opaque with the frame's colour multiplied by the
# whole-window alpha k. So an opaque bezel pixel of colour c shows as c * k / 255 exactly.
#
# Prints four counts, the first three as "count/total":
#   ring    opaque bezel pixels outside the hands' reach and away from the glass that show
#           face colour * k / 255 (within 2 per channel)
#   corners pixels outside the bezel (the window's corners) that show the desktop colour
#   glass   opaque minute marks under the glass whose colour differs from face colour * k / 255:
#           most of them while the glass is drawn, few (where a hand covers them) when it is not
#   hand    pixels inside the dial, away from the dial text, of the neutral grey `hand`
#           (within 4), as full-coverage pixels of black or white hands show
function abs(v) { return v < 0 ? -v : v }
function near(r, g, b, er, eg, eb, tolerance) {
  return abs(r - er) <= tolerance && abs(g - eg) <= tolerance && abs(b - eb) <= tolerance
}
function scaled(c) { return int(c * k / 255 + 0.5) }

BEGIN {
  split(desktop, d, " ")
  centre = 98  # the dial's centre, in window pixels
}

# The reference: which pixels to look at, and what each should show.
FNR == NR {
  x = $1; y = $2
  radius = sqrt((x - centre) ^ 2 + (y - centre) ^ 2)
  if ($6 == 255 && $7 == 0 && radius >= 84) { ring[x "," y] = scaled($3) " " scaled($4) " " scaled($5); ringTotal++ }
  else if ($6 == 0 && radius >= 92) { corner[x "," y] = 1; cornerTotal++ }
  else if ($6 == 255 && $7 >= 24) { glass[x "," y] = scaled($3) " " scaled($4) " " scaled($5); glassTotal++ }
  next
}

# The screen, "x,y: (r,g,b) ...".
/^#/ { next }
{
  split($0, f, /[ ,:()]+/)
  x = f[1]; y = f[2]; r = f[3]; g = f[4]; b = f[5]
  key = x "," y
  if (key in ring) {
    split(ring[key], e, " ")
    if (near(r, g, b, e[1], e[2], e[3], 2)) ringGood++
  } else if (key in corner) {
    if (r == d[1] && g == d[2] && b == d[3]) cornerGood++
  } else if (key in glass) {
    split(glass[key], e, " ")
    if (!near(r, g, b, e[1], e[2], e[3], 2)) glassChanged++
  }
  radius = sqrt((x - centre) ^ 2 + (y - centre) ^ 2)
  textBand = y >= 118 && y <= 138
  if (radius < 64 && !textBand && near(r, g, b, hand, hand, hand, 4)) handPixels++
}

END {
  printf "ring=%d/%d corners=%d/%d glass=%d/%d hand=%d\n", ringGood, ringTotal, cornerGood, cornerTotal,
         glassChanged, glassTotal, handPixels
}
