#pragma once
#include "gfx/Bitmap32.h"

// TBitmap32::Draw's resampling: draws srcRect of src into dstRect of dst (sizes differ) with src's
// resampler, draw mode and master alpha, clipped to dst. Samples beyond srcRect or src repeat its
// edge pixels.
void DrawResampled(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect);
