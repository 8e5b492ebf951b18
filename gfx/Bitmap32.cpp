#include "Bitmap32.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "Resampler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void TBitmap32::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight) return;
  const size_t count = size_t(width) * size_t(height);
  // On a 32-bit target the product itself may overflow.
  if (height != 0 && size_t(width) > std::numeric_limits<size_t>::max() / sizeof(TColor32) / size_t(height))
    throw EOutOfResources("Image too large: " + std::to_string(width) + " x " + std::to_string(height));
  std::vector<TColor32> bits;
  try {
    bits = std::vector<TColor32>(count);
  } catch (const std::bad_alloc&) {
    throw EOutOfResources("Out of memory for an image of " + std::to_string(width) + " x " + std::to_string(height));
  } catch (const std::length_error&) {
    throw EOutOfResources("Image too large: " + std::to_string(width) + " x " + std::to_string(height));
  }
  FBits.swap(bits);
  FWidth = width;
  FHeight = height;
}

TColor32 TBitmap32::PixelOrOuter(int x, int y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return OuterColor;
  return Pixel(x, y);
}

void TBitmap32::Clear(TColor32 c) { std::fill(FBits.begin(), FBits.end(), c); }

void TBitmap32::Assign(const TBitmap32& source) {
  if (&source == this) return;
  if (source.FWidth == FWidth && source.FHeight == FHeight) {
    std::copy(source.FBits.begin(), source.FBits.end(), FBits.begin());
  } else {
    FBits = source.FBits;
    FWidth = source.FWidth;
    FHeight = source.FHeight;
  }
  DrawMode = source.DrawMode;
  CombineMode = source.CombineMode;
  MasterAlpha = source.MasterAlpha;
  OuterColor = source.OuterColor;
  Resampler = source.Resampler;
  Font = source.Font;
}

namespace {

// Rows of n pixels blended by BlendPixel. Runs of fully transparent source pixels (most of an
// overlay such as the glass) cost one test per four pixels.
void BlendRow(TColor32* dst, const TColor32* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i opaque = _mm_set1_epi32(255);
  const __m128i k256 = _mm_set1_epi16(256);
  const __m128i k128 = _mm_set1_epi16(128);
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i a = _mm_srli_epi32(s, 24);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // Two pixels per register in 16-bit lanes. d * (256 - a) + c * a + 128 stays below 65536,
    // and a = 0 gives back d exactly; only a = 255 needs the source copied as it is.
    const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
    const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
    const __m128i aLo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sLo, 0xFF), 0xFF);
    const __m128i aHi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sHi, 0xFF), 0xFF);
    __m128i rLo = _mm_add_epi16(_mm_mullo_epi16(dLo, _mm_sub_epi16(k256, aLo)), _mm_mullo_epi16(sLo, aLo));
    __m128i rHi = _mm_add_epi16(_mm_mullo_epi16(dHi, _mm_sub_epi16(k256, aHi)), _mm_mullo_epi16(sHi, aHi));
    rLo = _mm_srli_epi16(_mm_add_epi16(rLo, k128), 8);
    rHi = _mm_srli_epi16(_mm_add_epi16(rHi, k128), 8);
    const __m128i blended = _mm_packus_epi16(rLo, rHi);
    const __m128i isOpaque = _mm_cmpeq_epi32(a, opaque);
    const __m128i out = _mm_or_si128(_mm_and_si128(isOpaque, s), _mm_andnot_si128(isOpaque, blended));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
#endif
  for (; i < n; ++i)
    if (src[i] >> 24) dst[i] = BlendPixel(src[i], dst[i]);
}

void BlendRowMaster(TColor32* dst, const TColor32* src, int n, uint8_t master) {
  for (int i = 0; i < n; ++i)
    if (src[i] >> 24) dst[i] = BlendPixelCoverage(src[i], dst[i], master);
}

}  // namespace

void TBitmap32::Draw(const TRect& dstRect, const TRect& srcRect, const TBitmap32& source) {
  if (dstRect.Width() <= 0 || dstRect.Height() <= 0 || srcRect.Width() <= 0 || srcRect.Height() <= 0) return;
  if (source.Empty() || Empty()) return;
  if (&source == this) {
    // Reading and writing the same pixels: draw from a copy.
    TBitmap32 copy;
    copy.Assign(source);
    Draw(dstRect, srcRect, copy);
    return;
  }
  if (dstRect.Width() != srcRect.Width() || dstRect.Height() != srcRect.Height()) {
    DrawResampled(*this, dstRect, source, srcRect);
    return;
  }
  // Equal sizes: pixel (x, y) of dstRect takes pixel (x - dx, y - dy) of source. Clip to dstRect
  // and this image, and to srcRect and source, both seen in destination coordinates.
  const int dx = dstRect.Left - srcRect.Left, dy = dstRect.Top - srcRect.Top;
  const int left = std::max({dstRect.Left, 0, std::max(srcRect.Left, 0) + dx});
  const int top = std::max({dstRect.Top, 0, std::max(srcRect.Top, 0) + dy});
  const int right = std::min({dstRect.Right, FWidth, std::min(srcRect.Right, source.FWidth) + dx});
  const int bottom = std::min({dstRect.Bottom, FHeight, std::min(srcRect.Bottom, source.FHeight) + dy});
  if (left >= right || top >= bottom) return;
  const int n = right - left;
  for (int y = top; y < bottom; ++y) {
    TColor32* d = ScanLine(y) + left;
    const TColor32* s = source.ScanLine(y - dy) + (left - dx);
    if (source.DrawMode == dmOpaque)
      std::memcpy(d, s, size_t(n) * sizeof(TColor32));
    else if (source.MasterAlpha == 255)
      BlendRow(d, s, n);
    else if (source.MasterAlpha != 0)
      BlendRowMaster(d, s, n, source.MasterAlpha);
  }
}

void TBitmap32::DrawTo(TBitmap32& dst, int x, int y) const {
  dst.Draw({x, y, x + FWidth, y + FHeight}, BoundsRect(), *this);
}
