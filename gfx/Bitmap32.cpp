#include "Bitmap32.h"

#include <algorithm>
#include <cstdint>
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

#if defined(__SSE2__)
// Four pixels of src blended over four of dst by BlendPixel. The even bytes (blue, red) and the
// odd bytes (green, alpha) of each pixel are worked on in 16-bit lanes side by side:
// d * (256 - a) + c * a + 128 stays below 65536, and a = 0 gives back d exactly, so only a = 255
// needs the source taken as it is.
inline __m128i Blend4(__m128i s, __m128i d) {
  const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
  const __m128i a32 = _mm_srli_epi32(s, 24);
  const __m128i a = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
  const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), a);
  const __m128i half = _mm_set1_epi16(128);
  const __m128i even = _mm_srli_epi16(
      _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, lowBytes), inv),
                                  _mm_mullo_epi16(_mm_and_si128(s, lowBytes), a)),
                    half),
      8);
  const __m128i odd = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 8), inv),
                                                  _mm_mullo_epi16(_mm_srli_epi16(s, 8), a)),
                                    half);
  const __m128i blended = _mm_or_si128(even, _mm_andnot_si128(lowBytes, odd));
  const __m128i opaque = _mm_cmpeq_epi32(a32, _mm_set1_epi32(255));
  return _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, blended));
}

// True when none of the four pixels has any alpha.
inline bool Transparent4(__m128i s) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_setzero_si128())) == 0xFFFF;
}
#endif

// A row of n pixels blended by BlendPixel. Runs of fully transparent source pixels, most of an
// overlay such as the glass, are passed over sixteen at a time.
void BlendRow(TColor32* dst, const TColor32* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const auto* s = reinterpret_cast<const __m128i*>(src + i);
    const __m128i s0 = _mm_loadu_si128(s), s1 = _mm_loadu_si128(s + 1), s2 = _mm_loadu_si128(s + 2),
                  s3 = _mm_loadu_si128(s + 3);
    if (Transparent4(_mm_or_si128(_mm_or_si128(s0, s1), _mm_or_si128(s2, s3)))) continue;
    auto* d = reinterpret_cast<__m128i*>(dst + i);
    if (!Transparent4(s0)) _mm_storeu_si128(d, Blend4(s0, _mm_loadu_si128(d)));
    if (!Transparent4(s1)) _mm_storeu_si128(d + 1, Blend4(s1, _mm_loadu_si128(d + 1)));
    if (!Transparent4(s2)) _mm_storeu_si128(d + 2, Blend4(s2, _mm_loadu_si128(d + 2)));
    if (!Transparent4(s3)) _mm_storeu_si128(d + 3, Blend4(s3, _mm_loadu_si128(d + 3)));
  }
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (Transparent4(s)) continue;
    auto* d = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(d, Blend4(s, _mm_loadu_si128(d)));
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
  const auto empty = [](const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; };
  if (empty(dstRect) || empty(srcRect)) return;
  if (source.Empty() || Empty()) return;
  if (&source == this) {
    // Reading and writing the same pixels: draw from a copy.
    TBitmap32 copy;
    copy.Assign(source);
    Draw(dstRect, srcRect, copy);
    return;
  }
  const auto width = [](const TRect& r) { return int64_t(r.Right) - r.Left; };
  const auto height = [](const TRect& r) { return int64_t(r.Bottom) - r.Top; };
  if (width(dstRect) != width(srcRect) || height(dstRect) != height(srcRect)) {
    DrawResampled(*this, dstRect, source, srcRect);
    return;
  }
  // Equal sizes: pixel (x, y) of dstRect takes pixel (x - dx, y - dy) of source. Clip to dstRect
  // and this image, and to srcRect and source, both seen in destination coordinates (in 64 bits,
  // so that no rectangle can overflow).
  const int64_t dx = int64_t(dstRect.Left) - srcRect.Left, dy = int64_t(dstRect.Top) - srcRect.Top;
  const int64_t left64 = std::max<int64_t>({dstRect.Left, 0, std::max(srcRect.Left, 0) + dx});
  const int64_t top64 = std::max<int64_t>({dstRect.Top, 0, std::max(srcRect.Top, 0) + dy});
  const int64_t right64 = std::min<int64_t>({dstRect.Right, FWidth, std::min(srcRect.Right, source.FWidth) + dx});
  const int64_t bottom64 = std::min<int64_t>({dstRect.Bottom, FHeight, std::min(srcRect.Bottom, source.FHeight) + dy});
  if (left64 >= right64 || top64 >= bottom64) return;
  const int left = int(left64), top = int(top64), right = int(right64), bottom = int(bottom64);
  const int n = right - left;
  for (int y = top; y < bottom; ++y) {
    TColor32* d = ScanLine(y) + left;
    const TColor32* s = source.ScanLine(int(y - dy)) + (left - dx);
    if (source.DrawMode == dmOpaque)
      std::memcpy(d, s, size_t(n) * sizeof(TColor32));
    else if (source.MasterAlpha == 255)
      BlendRow(d, s, n);
    else if (source.MasterAlpha != 0)
      BlendRowMaster(d, s, n, source.MasterAlpha);
  }
}

void TBitmap32::DrawTo(TBitmap32& dst, int x, int y) const {
  // A corner so far right or down that the far edge overflows lies outside every image.
  if (int64_t(x) + FWidth > INT32_MAX || int64_t(y) + FHeight > INT32_MAX) return;
  dst.Draw({x, y, x + FWidth, y + FHeight}, BoundsRect(), *this);
}
