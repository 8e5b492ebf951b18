#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <utility>

#include "gfx/Bitmap32.h"
#include "gfx/GammaTable.h"

namespace {

using TPixels = std::set<std::pair<int, int>>;

// An image of w x h pixels, all c.
struct TCanvas : TBitmap32 {
  TCanvas(int w, int h, TColor32 c) {
    SetSize(w, h);
    Clear(c);
  }
};

TEST(Line, GammaTableIsTheRoundedPowerCurve) {
  for (int i = 0; i < 256; ++i) EXPECT_EQ(GAMMA_TABLE[i], int(std::nearbyint(255 * std::pow(i / 255.0, 0.7)))) << i;
  EXPECT_EQ(GAMMA_TABLE[0], 0);
  EXPECT_EQ(GAMMA_TABLE[255], 255);
}

struct TStraightCase {
  int X1, Y1, X2, Y2;
  bool Last;
  TPixels Expected;
};

TEST(Line, StraightLinesHaveNoAntialiasingStartDrawnEndNot) {
  const TStraightCase cases[] = {
      {2, 3, 6, 3, false, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {6, 3, 2, 3, false, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
      {2, 3, 6, 3, true, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
      {4, 7, 4, 4, false, {{4, 7}, {4, 6}, {4, 5}}},
      {1, 1, 4, 4, false, {{1, 1}, {2, 2}, {3, 3}}},
      {5, 1, 2, 4, false, {{5, 1}, {4, 2}, {3, 3}}},
      {3, 3, 3, 3, false, {}},
      {3, 3, 3, 3, true, {{3, 3}}},
      {-3, 2, 3, 2, false, {{0, 2}, {1, 2}, {2, 2}}},  // clipped at the left
      {4, -2, 7, 1, true, {{6, 0}, {7, 1}}},           // clipped at the top
      {5, 5, 10, 0, false, {{5, 5}, {6, 4}, {7, 3}}},  // clipped at the right
      {-100, 5, 100, 5, false, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}},
      {INT_MAX, 6, INT_MIN, 6, false, {{0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}, {7, 6}}},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, false, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}},
  };
  const TColor32 color = TColor32::Argb(0x80FF0000), ground = TColor32::Argb(0xFF204060);
  for (const auto& c : cases) {
    TCanvas b(8, 8, ground);
    b.LineAS(c.X1, c.Y1, c.X2, c.Y2, color, c.Last);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const TColor32 expected = c.Expected.count({x, y}) ? BlendPixel(color, ground) : ground;
        EXPECT_EQ(b.Pixel(x, y), expected)
            << "line (" << c.X1 << "," << c.Y1 << ")-(" << c.X2 << "," << c.Y2 << ") at " << x << "," << y;
      }
  }
}

// Independent weights: the power curve itself rather than the table.
uint32_t Gamma(uint32_t i) { return uint32_t(std::nearbyint(255 * std::pow(i / 255.0, 0.7))); }

// Expected image of a Wu line with |dx| > |dy| > 0, step by step as the method states it.
void ExpectedWu(TBitmap32& b, int x1, int y1, int x2, int y2, TColor32 color) {
  const int w = b.Width(), h = b.Height();
  const int dx = x2 - x1, dy = y2 - y1, sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  const uint32_t increment = uint32_t(std::abs(dy)) * 65536u / uint32_t(std::abs(dx));
  uint32_t fraction = 0;  // 16 bits, wrapping
  int y = y1;
  const auto put = [&](int px, int py, uint32_t weight) {
    if (px >= 0 && py >= 0 && px < w && py < h) b.SetPixel(px, py, BlendPixelCoverage(color, b.Pixel(px, py), weight));
  };
  for (int x = x1; x != x2; x += sx) {
    const uint32_t f = fraction >> 8;
    put(x, y, Gamma(255 - f));
    put(x, y + sy, Gamma(f));
    fraction += increment;
    if (fraction >= 65536) fraction -= 65536, y += sy;
  }
}

TEST(Line, WuLineSharesEachStepBetweenTwoPixels) {
  struct TCase {
    int X1, Y1, X2, Y2;
  } cases[] = {{0, 0, 10, 3}, {12, 9, 1, 2}, {2, 1, 15, 8}};
  const TColor32 color = TColor32::Argb(0xFFFFFFFF), ground = TColor32::Argb(0xFF000000);
  for (const auto& c : cases) {
    TCanvas got(16, 10, ground);
    got.LineAS(c.X1, c.Y1, c.X2, c.Y2, color);
    TCanvas expected(16, 10, ground);
    ExpectedWu(expected, c.X1, c.Y1, c.X2, c.Y2, color);
    for (int i = 0; i < 160; ++i) ASSERT_EQ(got.Bits()[i], expected.Bits()[i]) << "pixel " << i % 16 << "," << i / 16;
    EXPECT_EQ(got.Pixel(c.X1, c.Y1), color) << "start pixel drawn fully";
    EXPECT_EQ(got.Pixel(c.X2, c.Y2), ground) << "end pixel not drawn";
  }
  // Pinned values of the first case's second step: f = 19660 >> 8 = 76, weights Gamma(179) = 199
  // and Gamma(76) = 109; the weighted alpha blends into the alpha byte as well.
  TCanvas b(16, 10, ground);
  b.LineAS(0, 0, 10, 3, color);
  EXPECT_EQ(b.Pixel(1, 0).Argb(), 0xD3C6C6C6u);
  EXPECT_EQ(b.Pixel(1, 1).Argb(), 0xC16D6D6Du);
}

TEST(Line, SteepWuLineStepsAlongY) {
  // Transposed: the same weights as the flat line with x and y swapped.
  TCanvas flat(12, 12, TColor32::Argb(0xFF000000)), steep(12, 12, TColor32::Argb(0xFF000000));
  flat.LineAS(1, 2, 11, 6, TColor32::Argb(0xC0FF8000));
  steep.LineAS(2, 1, 6, 11, TColor32::Argb(0xC0FF8000));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(steep.Pixel(x, y), flat.Pixel(y, x)) << x << "," << y;
}

TEST(Line, ClippedWuLineMatchesTheUnclippedOne) {
  // A long line mostly outside a small image gives the same pixels as on an image big enough.
  const int ox = 1000, oy = 300;
  TCanvas big(2010, 620, TColor32::Argb(0xFF000000)), small(10, 10, TColor32::Argb(0xFF000000));
  big.LineAS(0, 0, 2009, 613, TColor32::Argb(0xFFFFFFFF));
  small.LineAS(-ox, -oy, 2009 - ox, 613 - oy, TColor32::Argb(0xFFFFFFFF));
  int drawn = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(small.Pixel(x, y), big.Pixel(x + ox, y + oy)) << x << "," << y;
      drawn += small.Pixel(x, y) != TColor32::Argb(0xFF000000);
    }
  EXPECT_GT(drawn, 5);
  // Ends at the limits of int, clipped without overflow. Over 2^32 steps the increment
  // (7 * 65536) div (2^32 - 1) is 0: the fraction never grows and the line stays on its first row.
  TCanvas limits(10, 10, TColor32::Argb(0xFF000000));
  limits.LineAS(INT_MIN, 0, INT_MAX, 7, TColor32::Argb(0xFFFFFFFF));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(limits.Pixel(x, y).Argb(), y == 0 ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
}

TEST(Line, SecondHandAtTenSeconds) {
  // The second hand's line at second 10: from (89, 103) up to (164, 60).
  TCanvas b(196, 196, TColor32::Argb(0xFF000000));
  b.LineAS(89, 103, 164, 60, TColor32::Argb(0x7FFF0000));
  EXPECT_EQ(b.Pixel(89, 103), BlendPixel(TColor32::Argb(0x7FFF0000), TColor32::Argb(0xFF000000)));
  EXPECT_EQ(b.Pixel(164, 60).Argb(), 0xFF000000u);
  TCanvas expected(196, 196, TColor32::Argb(0xFF000000));
  ExpectedWu(expected, 89, 103, 164, 60, TColor32::Argb(0x7FFF0000));
  for (int i = 0; i < 196 * 196; ++i) ASSERT_EQ(b.Bits()[i], expected.Bits()[i]) << i % 196 << "," << i / 196;
}

}  // namespace
