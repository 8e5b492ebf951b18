#pragma once
// Colours. TColor32 is 0xAARRGGBB with straight alpha (in memory: blue, green, red, alpha);
// TColor is 0x00BBGGRR, the colour of fonts.
#include <cstdint>

using TColor32 = uint32_t;
using TColor = uint32_t;

constexpr TColor clRed = 0x0000FF;

constexpr uint8_t AlphaComponent(TColor32 c) { return uint8_t(c >> 24); }
constexpr uint8_t RedComponent(TColor32 c) { return uint8_t(c >> 16); }
constexpr uint8_t GreenComponent(TColor32 c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueComponent(TColor32 c) { return uint8_t(c); }

constexpr TColor32 Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return TColor32(a) << 24 | TColor32(r) << 16 | TColor32(g) << 8 | b;
}

// The opaque TColor32 of a font colour.
constexpr TColor32 Color32FromColor(TColor c) { return Color32(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)); }

// One pixel blended over another, all four channels, by the source pixel's alpha s:
// s = 0 leaves the destination, s = 255 replaces it, otherwise each channel becomes
// (d * (256 - s) + c * s + 128) div 256.
constexpr TColor32 BlendPixel(TColor32 src, TColor32 dst) {
  const uint32_t s = src >> 24;
  if (s == 0) return dst;
  if (s == 255) return src;
  // Two channels per multiply, each in a 16-bit field: d * (256 - s) + c * s + 128 stays below
  // 65536 for d, c <= 255, so no field carries into the next.
  const uint32_t inv = 256 - s;
  const uint32_t even = (((dst & 0x00FF00FF) * inv + (src & 0x00FF00FF) * s + 0x00800080) >> 8) & 0x00FF00FF;
  const uint32_t odd = (((dst >> 8) & 0x00FF00FF) * inv + ((src >> 8) & 0x00FF00FF) * s + 0x00800080) & 0xFF00FF00;
  return even | odd;
}

// The same blend with the source alpha first scaled by a coverage of 0..255 (antialiased edges,
// line weights): a = alpha * coverage / 255, rounded.
constexpr TColor32 BlendPixelCoverage(TColor32 src, TColor32 dst, uint32_t coverage) {
  const uint32_t a = ((src >> 24) * coverage + 127) / 255;
  return BlendPixel((src & 0x00FFFFFF) | a << 24, dst);
}
