#pragma once
// The part of TBitmap32::Draw that resamples: it draws one image into another at a different size.
#include "gfx/Bitmap32.h"

// Draws srcRect of src into dstRect of dst (sizes differ) with src's resampler, draw mode and
// master alpha, clipped to dst. Samples beyond srcRect or src repeat its edge pixels.
void DrawResampled(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect);
