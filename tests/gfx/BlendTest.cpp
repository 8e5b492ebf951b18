#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "gfx/Bitmap32.h"
#include "gfx/Blend.h"

namespace {

struct TBlendCase {
  uint32_t Src, Dst, Expected;  // 0xAARRGGBB
};

TEST(Blend, PixelFormulaCases) {
  const TBlendCase cases[] = {
      {0xD18A857A, 0x00000000, 0xAB716D64},  // alpha 209, (138, 133, 122) over transparent black
      {0xD18A857A, 0xAB716D64, 0xCA858176},  // the same pixel once more over the result
      {0x00FFFFFF, 0x12345678, 0x12345678},  // s = 0 leaves the destination
      {0xFF102030, 0x12345678, 0xFF102030},  // s = 255 replaces it
      {0x01FFFFFF, 0x00000000, 0x00010101},  // colour (255 + 128) div 256 = 1, alpha (1 + 128) div 256 = 0
      {0x80FF0000, 0xFF0000FF, 0xC0800080},  // halfway: alpha 192, red and blue 128
  };
  for (const auto& c : cases)
    EXPECT_EQ(BlendPixel(TColor32::Argb(c.Src), TColor32::Argb(c.Dst)), TColor32::Argb(c.Expected))
        << std::hex << c.Src << " over " << c.Dst;
}

TEST(Blend, CoverageScalesTheAlpha) {
  // Full coverage is the plain blend, none leaves the pixel, and half coverage halves the alpha.
  const TColor32 black = TColor32::Argb(0xFF000000), clear{};
  const TColor32 white = TColor32::Argb(0xFFFFFFFF), hand = TColor32::Argb(0xAFFFFFFF);
  EXPECT_EQ(BlendPixelCoverage(hand, black, 255), BlendPixel(hand, black));
  EXPECT_EQ(BlendPixelCoverage(white, black, 0), black);
  EXPECT_EQ(BlendPixelCoverage(white, clear, 128), BlendPixel(TColor32::Argb(0x80FFFFFF), clear));
}

// Draw at equal size blends every pixel by BlendPixel, whatever the alignment and run length of
// transparent, opaque and partial source pixels: mixed at random, or mostly transparent with
// short runs of colour, as an overlay such as the glass is.
TEST(Blend, DrawAtEqualSizeIsThePixelBlendEverywhere) {
  std::mt19937 random(7);
  for (bool sparse : {false, true}) {
    for (int width : {1, 3, 4, 7, 33, 100}) {
      TBitmap32 src, dst, expected;
      src.SetSize(width, 5);
      dst.SetSize(width, 5);
      src.DrawMode = dmBlend;
      for (int i = 0; i < width * 5; ++i) {
        const uint32_t pick = random() % 4;
        uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : random() % 256;
        if (sparse && (i / 5) % 7 != 3) alpha = 0;
        src.Bits()[i] = TColor32::Argb(alpha << 24 | (random() & 0xFFFFFF));
        dst.Bits()[i] = TColor32::Argb(uint32_t(random()));
      }
      expected.Assign(dst);
      for (int i = 0; i < width * 5; ++i) expected.Bits()[i] = BlendPixel(src.Bits()[i], dst.Bits()[i]);
      dst.Draw(dst.BoundsRect(), src.BoundsRect(), src);
      for (int i = 0; i < width * 5; ++i)
        ASSERT_EQ(dst.Bits()[i], expected.Bits()[i])
            << "width " << width << (sparse ? " sparse" : "") << " pixel " << i;
    }
  }
}

TEST(Blend, OpaqueDrawModeCopies) {
  TBitmap32 src, dst;
  src.SetSize(2, 1);
  dst.SetSize(2, 1);
  src.SetPixel(0, 0, TColor32::Argb(0x00FFFFFF));
  src.SetPixel(1, 0, TColor32::Argb(0x80102030));
  dst.Clear(TColor32::Argb(0xFF445566));
  src.DrawMode = dmOpaque;
  src.DrawTo(dst);
  EXPECT_EQ(dst.Pixel(0, 0).Argb(), 0x00FFFFFFu);
  EXPECT_EQ(dst.Pixel(1, 0).Argb(), 0x80102030u);
}

TEST(Blend, MasterAlphaScalesEachPixel) {
  TBitmap32 src, dst;
  src.SetSize(1, 1);
  dst.SetSize(1, 1);
  src.DrawMode = dmBlend;
  src.SetPixel(0, 0, TColor32::Argb(0xFFFFFFFF));
  src.MasterAlpha = 128;
  src.DrawTo(dst);
  EXPECT_EQ(dst.Pixel(0, 0), BlendPixel(TColor32::Argb(0x80FFFFFF), TColor32{}));
  src.MasterAlpha = 0;
  dst.Clear(TColor32::Argb(0x11223344));
  src.DrawTo(dst);
  EXPECT_EQ(dst.Pixel(0, 0).Argb(), 0x11223344u);
}

TEST(Blend, DrawToIsPlacedAndClipped) {
  TBitmap32 src, dst;
  src.SetSize(3, 3);
  src.DrawMode = dmBlend;
  for (int i = 0; i < 9; ++i) src.Bits()[i] = TColor32::Argb(0xFF000000u | uint32_t(i + 1));
  dst.SetSize(4, 4);
  src.DrawTo(dst, 2, -1);  // only src columns 0..1, rows 1..2 land, at dst (2..3, 0..1)
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool inside = x >= 2 && y <= 1;
      const TColor32 expected = inside ? src.Pixel(x - 2, y + 1) : TColor32{};
      EXPECT_EQ(dst.Pixel(x, y), expected) << x << "," << y;
    }
  TBitmap32 before;
  before.Assign(dst);
  src.DrawTo(dst, 10, 10);  // wholly outside: nothing, and no fault
  src.DrawTo(dst, -3, 0);
  src.DrawTo(dst, INT_MAX, INT_MIN);
  dst.Draw({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 3, 3}, src);  // far too large to resample: left alone
  for (int i = 0; i < 16; ++i) EXPECT_EQ(dst.Bits()[i], before.Bits()[i]) << i;
}

TEST(Blend, DrawOntoItselfUsesTheOriginalPixels) {
  TBitmap32 b;
  b.SetSize(3, 1);
  b.DrawMode = dmOpaque;
  b.SetPixel(0, 0, TColor32::Argb(0xFF000001));
  b.SetPixel(1, 0, TColor32::Argb(0xFF000002));
  b.SetPixel(2, 0, TColor32::Argb(0xFF000003));
  b.Draw({1, 0, 3, 1}, {0, 0, 2, 1}, b);
  EXPECT_EQ(b.Pixel(1, 0).Argb(), 0xFF000001u);
  EXPECT_EQ(b.Pixel(2, 0).Argb(), 0xFF000002u);
}

}  // namespace

namespace {

// The blend's formula channel by channel, as it is stated.
TColor32 ReferenceBlend(TColor32 src, TColor32 dst) {
  const uint32_t s = AlphaComponent(src);
  if (s == 0) return dst;
  if (s == 255) return src;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t c = (src.Argb() >> shift) & 0xFF, d = (dst.Argb() >> shift) & 0xFF;
    out |= ((d * (256 - s) + c * s + 128) >> 8) << shift;
  }
  return TColor32::Argb(out);
}

TEST(Blend, PackedChannelsGiveTheFormulaForEveryAlpha) {
  std::mt19937 random(11);
  for (uint32_t a = 0; a < 256; ++a)
    for (int i = 0; i < 200; ++i) {
      const TColor32 src = TColor32::Argb((random() & 0x00FFFFFF) | a << 24), dst = TColor32::Argb(uint32_t(random()));
      ASSERT_EQ(BlendPixel(src, dst), ReferenceBlend(src, dst)) << src << " over " << dst;
    }
}

// A run blended four pixels at a time gives what the pixel function gives, for every coverage and
// every alignment of the run.
TEST(Blend, CoverageRunIsThePixelBlendEverywhere) {
  std::mt19937 random(5);
  for (uint32_t argb : {0xAFFFFFFFu, 0xFF000000u, 0x7FFF0000u, 0x01808080u, 0xFF7F7F7Fu}) {
    const TColor32 color = TColor32::Argb(argb);
    std::vector<uint8_t> coverage(256 + 7);
    for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = uint8_t(i % 5 == 0 ? 0 : i);
    for (int offset = 0; offset < 4; ++offset) {
      std::vector<TColor32> dst(coverage.size());
      for (auto& p : dst) p = TColor32::Argb(uint32_t(random()));
      std::vector<TColor32> expected = dst;
      const int n = int(coverage.size()) - offset;
      for (int i = 0; i < n; ++i)
        if (coverage[size_t(offset + i)])
          expected[size_t(offset + i)] =
              BlendPixelCoverage(color, dst[size_t(offset + i)], coverage[size_t(offset + i)]);
      BlendCoverageRun(dst.data() + offset, coverage.data() + offset, n, color);
      ASSERT_EQ(dst, expected) << color << " offset " << offset;
    }
  }
}

}  // namespace
