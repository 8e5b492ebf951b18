#include "Filters.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void AlphaToGrayscale(TBitmap32& dst, const TBitmap32& src) {
  dst.SetSize(src.Width(), src.Height());
  const size_t n = size_t(src.Width()) * size_t(src.Height());
  const TColor32* s = src.Bits();
  TColor32* d = dst.Bits();
  for (size_t i = 0; i < n; ++i) d[i] = 0xFF000000u | (s[i] >> 24) * 0x010101u;
}

namespace {

constexpr uint32_t Intensity(TColor32 c) {
  return (((c >> 16) & 0xFF) * 61 + ((c >> 8) & 0xFF) * 174 + (c & 0xFF) * 21) >> 8;
}

}  // namespace

void IntensityToAlpha(TBitmap32& dst, const TBitmap32& alpha) {
  dst.SetSize(alpha.Width(), alpha.Height());
  const size_t n = size_t(alpha.Width()) * size_t(alpha.Height());
  const TColor32* a = alpha.Bits();
  TColor32* d = dst.Bits();
  size_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time: the weighted sums of blue and green and of red and (weight 0) alpha
  // come from one multiply-add, then the two halves of each pixel are added.
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights = _mm_set_epi16(0, 61, 174, 21, 0, 61, 174, 21);
  const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= n; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(p, zero), weights);  // b*21+g*174, r*61 (x2 pixels)
    const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(p, zero), weights);
    const __m128i sumLo = _mm_add_epi32(lo, _mm_shuffle_epi32(lo, _MM_SHUFFLE(2, 3, 0, 1)));  // s0 s0 s1 s1
    const __m128i sumHi = _mm_add_epi32(hi, _mm_shuffle_epi32(hi, _MM_SHUFFLE(2, 3, 0, 1)));  // s2 s2 s3 s3
    const __m128i sums = _mm_unpacklo_epi64(_mm_shuffle_epi32(sumLo, _MM_SHUFFLE(3, 1, 2, 0)),
                                            _mm_shuffle_epi32(sumHi, _MM_SHUFFLE(3, 1, 2, 0)));  // s0 s1 s2 s3
    const __m128i alphas = _mm_slli_epi32(_mm_srli_epi32(sums, 8), 24);
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_and_si128(old, rgbMask), alphas));
  }
#endif
  for (; i < n; ++i) d[i] = (d[i] & 0x00FFFFFF) | Intensity(a[i]) << 24;
}
