// Blends four pixels at a time with SSE2 where the target has it, each exactly as the per-pixel
// functions of Color32.h blend.
#include "gfx/Blend.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// Four pixels of src blended over four of dst by BlendPixel. The even bytes (blue, red) and the
// odd bytes (green, alpha) of each pixel are worked on in 16-bit lanes side by side, as
// d * 256 + (c - d) * a + 128, which equals d * (256 - a) + c * a + 128 and stays below 65536,
// so the lanes may wrap on the way. a = 0 gives back d exactly; only a = 255 needs the source
// taken as it is.
inline __m128i Blend4(__m128i s, __m128i d) {
  const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
  const __m128i a32 = _mm_srli_epi32(s, 24);
  const __m128i a = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
  const __m128i half = _mm_set1_epi16(128);
  const __m128i dEven = _mm_and_si128(d, lowBytes), dOdd = _mm_srli_epi16(d, 8);
  const __m128i sEven = _mm_and_si128(s, lowBytes), sOdd = _mm_srli_epi16(s, 8);
  const __m128i even = _mm_srli_epi16(
      _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(dEven, 8), _mm_mullo_epi16(_mm_sub_epi16(sEven, dEven), a)), half), 8);
  const __m128i odd =
      _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(dOdd, 8), _mm_mullo_epi16(_mm_sub_epi16(sOdd, dOdd), a)), half);
  const __m128i blended = _mm_or_si128(even, _mm_andnot_si128(lowBytes, odd));
  const __m128i opaque = _mm_cmpeq_epi32(a32, _mm_set1_epi32(255));
  return _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, blended));
}

// True when none of the four pixels has any alpha.
inline bool Transparent4(__m128i s) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_setzero_si128())) == 0xFFFF;
}
#endif

}  // namespace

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
    if (AlphaComponent(src[i])) dst[i] = BlendPixel(src[i], dst[i]);
}

void BlendRowMaster(TColor32* dst, const TColor32* src, int n, uint8_t master) {
  for (int i = 0; i < n; ++i)
    if (AlphaComponent(src[i])) dst[i] = BlendPixelCoverage(src[i], dst[i], master);
}

void BlendCoverageRun(TColor32* dst, const uint8_t* coverage, int n, TColor32 color) {
  int i = 0;
#if defined(__SSE2__)
  // Per pixel a = (alpha * coverage + 127) div 255, worked out as ((alpha * coverage + 128) * 257)
  // div 65536, which is the same for every product of two bytes.
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi16(int16_t(AlphaComponent(color)));
  const __m128i rgb = _mm_set1_epi32(int(color.Argb() & 0x00FFFFFF));
  for (; i + 4 <= n; i += 4) {
    int32_t packed;
    std::memcpy(&packed, coverage + i, 4);
    if (packed == 0) continue;
    const __m128i c16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(packed), zero);
    const __m128i a16 =
        _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(c16, alpha), _mm_set1_epi16(128)), _mm_set1_epi16(257));
    const __m128i s = _mm_or_si128(rgb, _mm_slli_epi32(_mm_unpacklo_epi16(a16, zero), 24));
    auto* d = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(d, Blend4(s, _mm_loadu_si128(d)));
  }
#endif
  for (; i < n; ++i)
    if (coverage[i]) dst[i] = BlendPixelCoverage(color, dst[i], coverage[i]);
}
