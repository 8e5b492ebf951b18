#pragma once
// The two colours of the program, types of their own so that one is never taken for the other:
//
//   TColor32  a pixel of the raster layer: 0xAARRGGBB with straight alpha, in memory blue, green,
//             red, alpha (a little-endian word, the layout of a 32-bit DIB)
//   TColor    a colour as the form framework stores it (a font's, the dial text's): 0x00BBGGRR
//
// Neither converts into the other or from a plain number by itself: the named constructor of a
// channel order (TColor32::Argb, TColor::Bgr) makes one of a number, Color32 and WinColor convert.
#include <cstdint>
#include <iosfwd>
#include <type_traits>

class TColor32 {
 public:
  // Uninitialised, as a uint32_t would be; TColor32{} is 0, transparent black.
  TColor32() = default;
  static constexpr TColor32 Argb(uint32_t argb) { return TColor32(argb); }
  // The pixel as one word, for the loops that work on all four channels at once.
  constexpr uint32_t Argb() const { return FArgb; }
  constexpr bool operator==(const TColor32&) const = default;

 private:
  constexpr explicit TColor32(uint32_t argb) : FArgb(argb) {}
  uint32_t FArgb;
};

class TColor {
 public:
  TColor() = default;
  static constexpr TColor Bgr(uint32_t bgr) { return TColor(bgr); }
  constexpr uint32_t Bgr() const { return FBgr; }
  constexpr bool operator==(const TColor&) const = default;

 private:
  constexpr explicit TColor(uint32_t bgr) : FBgr(bgr) {}
  uint32_t FBgr;
};

// A bitmap's pixels are 32-bit words, read and written as such by the blending loops, the DIBs
// and the stream format: an array of TColor32 must be an array of uint32_t.
static_assert(sizeof(TColor32) == sizeof(uint32_t) && alignof(TColor32) == alignof(uint32_t));
static_assert(std::is_trivial_v<TColor32> && std::is_standard_layout_v<TColor32>);
static_assert(sizeof(TColor) == sizeof(uint32_t) && std::is_trivial_v<TColor>);

constexpr TColor clRed = TColor::Bgr(0x0000FF);

constexpr uint8_t AlphaComponent(TColor32 c) { return uint8_t(c.Argb() >> 24); }
constexpr uint8_t RedComponent(TColor32 c) { return uint8_t(c.Argb() >> 16); }
constexpr uint8_t GreenComponent(TColor32 c) { return uint8_t(c.Argb() >> 8); }
constexpr uint8_t BlueComponent(TColor32 c) { return uint8_t(c.Argb()); }

constexpr uint8_t RedComponent(TColor c) { return uint8_t(c.Bgr()); }
constexpr uint8_t GreenComponent(TColor c) { return uint8_t(c.Bgr() >> 8); }
constexpr uint8_t BlueComponent(TColor c) { return uint8_t(c.Bgr() >> 16); }

constexpr TColor32 Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return TColor32::Argb(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
}
// The pixel of a form colour, opaque unless told; the form colour's high byte is not a channel.
constexpr TColor32 Color32(TColor c, uint8_t alpha = 255) {
  return Color32(RedComponent(c), GreenComponent(c), BlueComponent(c), alpha);
}
// The form colour of a pixel; its alpha is dropped.
constexpr TColor WinColor(TColor32 c) {
  return TColor::Bgr(uint32_t(BlueComponent(c)) << 16 | uint32_t(GreenComponent(c)) << 8 | RedComponent(c));
}

// 0xAARRGGBB and 0x00BBGGRR, for test failures and diagnostics.
std::ostream& operator<<(std::ostream& out, TColor32 c);
std::ostream& operator<<(std::ostream& out, TColor c);

// One pixel blended over another, all four channels, by the source pixel's alpha s:
// s = 0 leaves the destination, s = 255 replaces it, otherwise each channel becomes
// (d * (256 - s) + c * s + 128) div 256.
constexpr TColor32 BlendPixel(TColor32 src, TColor32 dst) {
  const uint32_t s = AlphaComponent(src);
  if (s == 0) return dst;
  if (s == 255) return src;
  // Two channels per multiply, each in a 16-bit field: d * (256 - s) + c * s + 128 stays below
  // 65536 for d, c <= 255, so no field carries into the next.
  const uint32_t inv = 256 - s, c = src.Argb(), d = dst.Argb();
  const uint32_t even = (((d & 0x00FF00FF) * inv + (c & 0x00FF00FF) * s + 0x00800080) >> 8) & 0x00FF00FF;
  const uint32_t odd = (((d >> 8) & 0x00FF00FF) * inv + ((c >> 8) & 0x00FF00FF) * s + 0x00800080) & 0xFF00FF00;
  return TColor32::Argb(even | odd);
}

// The same blend with the source alpha first scaled by a coverage of 0..255 (antialiased edges,
// line weights): a = alpha * coverage / 255, rounded.
constexpr TColor32 BlendPixelCoverage(TColor32 src, TColor32 dst, uint32_t coverage) {
  const uint32_t a = (AlphaComponent(src) * coverage + 127) / 255;
  return BlendPixel(TColor32::Argb((src.Argb() & 0x00FFFFFF) | a << 24), dst);
}
