#pragma once
// The clock's artwork, drawn at any display scale: the pictures the clock's frame starts from.
//   the face   a metallic bezel ring lit from the upper left, 12 hour bars and 48 minute dots, and a
//              fully transparent dial;
//   the glass  a soft white crescent along the left inside of the ring.
// Each is drawn afresh at its size, never resampled: round(196 x s) pixels a side (ScaledPixels),
// its centre at (side div 2, side div 2), the point about which the hands turn. Pixels are
// straight-alpha TColor32. At 96 dpi the images equal the committed assets/face.png and
// assets/glass.png, which tools/artgen writes with these functions.
#include "gfx/Bitmap32.h"

// The image takes the size for dpi (clamped as ClampDrawingDpi clamps it) and the artwork's pixels; its
// drawing settings stay as they are.
void DrawClockFace(TBitmap32& image, int dpi);
void DrawClockGlass(TBitmap32& image, int dpi);
