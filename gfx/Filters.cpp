#include "gfx/Filters.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void AlphaToGrayscale(TBitmap32& dst, const TBitmap32& src) {
  dst.SetSize(src.Width(), src.Height());
  const size_t n = size_t(src.Width()) * size_t(src.Height());
  const TColor32* s = src.Bits();
  TColor32* d = dst.Bits();
  for (size_t i = 0; i < n; ++i) d[i] = TColor32::Argb(0xFF000000u | AlphaComponent(s[i]) * 0x010101u);
  dst.Changed(dst.BoundsRect());
}

namespace {

constexpr uint32_t Intensity(TColor32 c) {
  return (RedComponent(c) * 61 + GreenComponent(c) * 174 + BlueComponent(c) * 21) >> 8;
}

}  // namespace

void IntensityToAlpha(TBitmap32& dst, const TBitmap32& alpha) {
  dst.SetSize(alpha.Width(), alpha.Height());
  TColor32* bits = dst.Bits();
  IntensityToAlphaRow(bits, bits, alpha.Bits(), size_t(alpha.Width()) * size_t(alpha.Height()));
  dst.Changed(dst.BoundsRect());
}

void IntensityToAlphaRow(TColor32* out, const TColor32* colour, const TColor32* a, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time in 16-bit lanes without shuffles: the even bytes (blue, red) and the odd
  // bytes (green, alpha) of each pixel each give one multiply-add, whose sum is the intensity
  // times 256 in the pixel's 32-bit lane; shifted up by 16 its high byte is the new alpha.
  const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
  const __m128i evenWeights = _mm_set1_epi32(61 << 16 | 21);  // red, blue
  const __m128i oddWeights = _mm_set1_epi32(174);             // alpha 0, green (each zero-extended)
  const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= n; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i even = _mm_and_si128(p, lowBytes), odd = _mm_srli_epi16(p, 8);
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(even, evenWeights), _mm_madd_epi16(odd, oddWeights));
    const __m128i alphas = _mm_slli_epi32(_mm_srli_epi32(sum, 8), 24);
    const __m128i rgb = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + i)), rgbMask);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(rgb, alphas));
  }
#endif
  for (; i < n; ++i) out[i] = TColor32::Argb((colour[i].Argb() & 0x00FFFFFF) | Intensity(a[i]) << 24);
}
