#pragma once
#include "gfx/Bitmap32.h"

// dst takes src's size; each pixel becomes the opaque grey whose level is src's alpha:
// 0xFF000000 + a * 0x010101.
void AlphaToGrayscale(TBitmap32& dst, const TBitmap32& src);

// dst takes alpha's size; each of its pixels keeps red, green and blue and gets as alpha the
// intensity (R * 61 + G * 174 + B * 21) div 256 of the alpha pixel with the same index.
void IntensityToAlpha(TBitmap32& dst, const TBitmap32& alpha);

// The same for n pixels in a row, written to out (which may be colour itself): out[i] takes the
// colour of colour[i] and the intensity of a[i] as alpha.
void IntensityToAlphaRow(TColor32* out, const TColor32* colour, const TColor32* a, size_t n);
