# Compares one screenshot of the clock window with the clock's own artwork.
#
#   awk -v k=ALPHA -v hand=LEVEL -v desktop="R G B" [-v over=1] -f clock-pixels.awk reference.txt window.txt
#
# reference.txt: one line per window pixel, "x y r g b a glassAlpha": the face image's pixel and
# the glass image's alpha at that point (the artwork's own files, made into text by run-e2e.sh).
# window.txt: ImageMagick's text form ("x,y: (r,g,b) ...") of the 196 x 196 screen area where the
# clock is expected.
#
# Wine shows a layered window on a display without a compositor as a shape: pixels of alpha 0 show
# the desktop, every other pixel is drawn opaque with the frame's colour multiplied by the
# whole-window alpha k. So an opaque bezel pixel of colour c shows as c * k / 255 exactly.
# With over=1 a compositing manager lays each premultiplied pixel over the desktop colour d
# instead, as Windows does: the bezel pixel shows as c * k / 255 + d * (255 - k) / 255.
#
# Prints four counts, the first three as "count/total", and two means:
#   ring    opaque bezel pixels outside the hands' reach and away from the glass that show
#           the face colour at alpha k (within 2 per channel)
#   corners pixels outside the bezel (the window's corners) that show the desktop colour
#   glass   opaque minute marks under the glass whose colour differs from the face colour at alpha k:
#           most of them while the glass is drawn, few (where a hand covers them) when it is not
#   hand    pixels inside the dial, away from the dial text, of the neutral grey `hand`
#           (within 4), as full-coverage pixels of black or white hands show
#   light   the mean brightness (r + g + b) of the screen on the glass's marks
#   alpha   the whole-window alpha the ring's pixels show, whatever k is: the mean over those of
#           them whose red differs from what lies beneath by 40 or more (-1 when none does)
function abs(v) { return v < 0 ? -v : v }
function near(r, g, b, er, eg, eb, tolerance) {
  return abs(r - er) <= tolerance && abs(g - eg) <= tolerance && abs(b - eb) <= tolerance
}
function scaled(c, channel) { return int(c * k / 255 + 0.5) + (over ? int(d[channel] * (255 - k) / 255 + 0.5) : 0) }

BEGIN {
  split(desktop, d, " ")
  beneath = over ? d[1] : 0  # the red that a pixel of alpha 0 and colour 0 shows
  centre = 98  # the dial's centre, in window pixels
}

# The reference: which pixels to look at, and what each should show.
FNR == NR {
  x = $1; y = $2
  radius = sqrt((x - centre) ^ 2 + (y - centre) ^ 2)
  if ($6 == 255 && $7 == 0 && radius >= 84) {
    ring[x "," y] = scaled($3, 1) " " scaled($4, 2) " " scaled($5, 3); ringTotal++
    faceRed[x "," y] = $3
  }
  else if ($6 == 0 && radius >= 92) { corner[x "," y] = 1; cornerTotal++ }
  else if ($6 == 255 && $7 >= 24) { glass[x "," y] = scaled($3, 1) " " scaled($4, 2) " " scaled($5, 3); glassTotal++ }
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
    if (abs(faceRed[key] - beneath) >= 40) { alphaSum += 255 * (r - beneath) / (faceRed[key] - beneath); alphaCount++ }
  } else if (key in corner) {
    if (r == d[1] && g == d[2] && b == d[3]) cornerGood++
  } else if (key in glass) {
    split(glass[key], e, " ")
    if (!near(r, g, b, e[1], e[2], e[3], 2)) glassChanged++
    glassLight += r + g + b
  }
  radius = sqrt((x - centre) ^ 2 + (y - centre) ^ 2)
  textBand = y >= 118 && y <= 138
  if (radius < 64 && !textBand && near(r, g, b, hand, hand, hand, 4)) handPixels++
}

END {
  printf "ring=%d/%d corners=%d/%d glass=%d/%d hand=%d light=%d alpha=%d\n", ringGood, ringTotal, cornerGood,
         cornerTotal, glassChanged, glassTotal, handPixels, glassTotal ? int(glassLight / glassTotal + 0.5) : 0,
         alphaCount ? int(alphaSum / alphaCount + 0.5) : -1
}
