#pragma once
#include <cstdint>

#include "gfx/Color32.h"

// dst[i] = BlendPixel(src[i], dst[i]). Runs of fully transparent source pixels (most of an
// overlay such as the glass) are passed over sixteen at a time.
void BlendRow(TColor32* dst, const TColor32* src, int n);
// dst[i] = BlendPixelCoverage(src[i], dst[i], master), for src[i] with alpha.
void BlendRowMaster(TColor32* dst, const TColor32* src, int n, uint8_t master);
// dst[i] = BlendPixelCoverage(color, dst[i], coverage[i]), for coverage[i] above 0.
void BlendCoverageRun(TColor32* dst, const uint8_t* coverage, int n, TColor32 color);
