#pragma once
// The application icon's picture: the clock's face on a pale dial, the hands near ten past ten and
// the glass, drawn at the face's own size and scaled down by area averaging to one icon size.
#include "tools/common/Png.h"

// The icon picture at size x size pixels, 8-bit RGBA with straight alpha. face and glass are the
// clock's two 196 x 196 images; raises std::runtime_error for any other size.
TRgbaImage DrawClockIcon(const TRgbaImage& face, const TRgbaImage& glass, int size);
