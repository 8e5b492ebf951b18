#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "gfx/AreaRasterizer.h"
#include "gfx/Polygon32.h"
#include "gfx/PolygonRasterizer.h"
#include "tests/gfx/HourBar.h"

namespace {

TFixedPoint Fx(double x, double y) { return {TFixed(std::lround(x * 65536)), TFixed(std::lround(y * 65536))}; }

// Coverage of every pixel of a w x h image, row by row. The rows' bounds are checked on the way,
// reported at the caller's line.
#define CoverageOf(...) CoverageOf_(__FILE__, __LINE__, __VA_ARGS__)
std::vector<int> CoverageOf_(const char* file, int line, const std::vector<TFixedPoint>& points, int w, int h,
                             int subSamples = 8) {
  const ::testing::ScopedTrace trace(file, line, "the coverage swept here");
  std::vector<int> out(size_t(w * h), 0);
  TPolygonRasterizer r;
  r.Begin(points, w, h, subSamples);
  for (int y = r.FirstRow(); y < r.EndRow(); ++y) {
    int left, right;
    if (!r.SweepRow(y, left, right)) continue;
    EXPECT_GE(left, 0);
    EXPECT_LE(right, w);
    for (int x = left; x < right; ++x) out[size_t(y * w + x)] = r.Coverage()[x];
  }
  return out;
}

// The coverage an antialiased fill takes: each pixel's covered area (TAreaRasterizer).
std::vector<int> AreaCoverageOf(const std::vector<TFixedPoint>& points, int w, int h) {
  std::vector<int> out(size_t(w * h), 0);
  TAreaRasterizer r;
  r.Begin(points, w, h);
  for (int y = r.FirstRow(); y < r.EndRow(); ++y) {
    int left, right;
    if (!r.SweepRow(y, left, right)) continue;
    for (int x = left; x < right; ++x) out[size_t(y * w + x)] = r.Coverage()[x];
  }
  return out;
}

std::vector<TFixedPoint> Rect(double x0, double y0, double x1, double y1) {
  return {Fx(x0, y0), Fx(x1, y0), Fx(x1, y1), Fx(x0, y1)};
}

TEST(PolygonCoverage, RectanglesAndPartialEdges) {
  struct TCase {
    const char* Name;
    std::vector<TFixedPoint> Points;
    int SubSamples;
    // Expected coverage by column inside rows 1..3; every other row is empty.
    std::vector<int> Row;
  } cases[] = {
      {"integer rectangle", Rect(2, 1, 6, 4), 8, {0, 0, 255, 255, 255, 255, 0, 0}},
      {"half-pixel left edge", Rect(2.5, 1, 6, 4), 8, {0, 0, 128, 255, 255, 255, 0, 0}},
      {"quarter-pixel edges", Rect(2.25, 1, 5.75, 4), 8, {0, 0, 191, 255, 255, 191, 0, 0}},
      {"clockwise or not, the same", {Fx(2, 1), Fx(2, 4), Fx(6, 4), Fx(6, 1)}, 8, {0, 0, 255, 255, 255, 255, 0, 0}},
      {"pixel centres only", Rect(2.6, 1, 6.4, 4), 1, {0, 0, 0, 255, 255, 255, 0, 0}},
      {"clipped at the left", Rect(-30, 1, 1.5, 4), 8, {255, 128, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const std::vector<int> got = CoverageOf(c.Points, 8, 6, c.SubSamples);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        const int expected = (y >= 1 && y <= 3) ? c.Row[size_t(x)] : 0;
        EXPECT_EQ(got[size_t(y * 8 + x)], expected) << c.Name << " at " << x << "," << y;
      }
  }
}

TEST(PolygonCoverage, HalfPixelTopAndBottomEdges) {
  const std::vector<int> got = CoverageOf(Rect(1, 0.5, 3, 2.5), 4, 4);
  const int expected[4][4] = {{0, 128, 128, 0}, {0, 255, 255, 0}, {0, 128, 128, 0}, {0, 0, 0, 0}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(got[size_t(y * 4 + x)], expected[y][x]) << x << "," << y;
}

TEST(PolygonCoverage, EvenOddLeavesHoles) {
  // One contour: the outer square, a bridge to the inner square, the inner square, back.
  const std::vector<TFixedPoint> framed = {Fx(0, 0), Fx(8, 0), Fx(8, 8), Fx(0, 8), Fx(0, 0),
                                           Fx(2, 2), Fx(6, 2), Fx(6, 6), Fx(2, 6), Fx(2, 2)};
  const std::vector<int> got = CoverageOf(framed, 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool hole = x >= 2 && x < 6 && y >= 2 && y < 6;
      EXPECT_EQ(got[size_t(y * 8 + x)], hole ? 0 : 255) << x << "," << y;
    }
  // A pentagram: its middle is enclosed twice, so even-odd leaves it empty.
  std::vector<TFixedPoint> star;
  for (int i = 0; i < 5; ++i) {
    const double a = (i * 2 % 5) * 2 * std::numbers::pi / 5 - std::numbers::pi / 2;
    star.push_back(Fx(25 + 20 * std::cos(a), 25 + 20 * std::sin(a)));
  }
  const std::vector<int> s = CoverageOf(star, 50, 50);
  EXPECT_EQ(s[25 * 50 + 25], 0);
  EXPECT_EQ(s[10 * 50 + 25], 255);  // inside the top point
}

TEST(PolygonCoverage, TotalCoverageIsTheArea) {
  const std::vector<int> got = CoverageOf({Fx(0.3, 0.7), Fx(16.2, 1.1), Fx(3.9, 15.6)}, 20, 20);
  double sum = 0;
  for (int v : got) sum += v / 255.0;
  const double area = std::abs((16.2 - 0.3) * (15.6 - 0.7) - (3.9 - 0.3) * (1.1 - 0.7)) / 2;
  EXPECT_NEAR(sum, area, 0.5);
}

TEST(PolygonCoverage, WhollyOutsideCoversNothing) {
  for (const auto& points : {Rect(-9, -9, -1, -1), Rect(9, 0, 12, 4), Rect(0, 6, 4, 9)}) {
    const std::vector<int> got = CoverageOf(points, 8, 6);
    for (int v : got) EXPECT_EQ(v, 0);
  }
}

TEST(Polygon, PointsAreKeptInOrderInlineOrNot) {
  TPolygon32 p;
  EXPECT_FALSE(p.Antialiased);
  for (int n : {4, 20}) {
    p.Clear();
    for (int i = 0; i < n; ++i) p.Add(FixedPoint(i, -i));
    ASSERT_EQ(p.Points().size(), size_t(n));
    for (int i = 0; i < n; ++i) EXPECT_EQ(p.Points()[size_t(i)], FixedPoint(i, -i));
  }
  p.Clear();
  EXPECT_TRUE(p.Points().empty());
}

TEST(Polygon, DrawFillBlendsByCoverage) {
  TBitmap32 b;
  b.SetSize(8, 6);
  const TColor32 ground = TColor32::Argb(0xFF102030);
  b.Clear(ground);
  TPolygon32 p;
  p.Antialiased = true;
  const auto points = Rect(2.5, 0.5, 6.25, 4);
  for (auto pt : points) p.Add(pt);
  const TColor32 color = TColor32::Argb(0xAFFFFFFF);
  p.DrawFill(b, color);
  const std::vector<int> coverage = AreaCoverageOf(points, 8, 6);
  for (int i = 0; i < 48; ++i) {
    const TColor32 expected =
        coverage[size_t(i)] ? BlendPixelCoverage(color, ground, uint32_t(coverage[size_t(i)])) : ground;
    EXPECT_EQ(b.Bits()[i], expected) << i % 8 << "," << i / 8;
  }
  EXPECT_EQ(b.Pixel(3, 2), BlendPixel(color, ground));  // a fully covered pixel: the plain blend
}

TEST(Polygon, AKeptCoverageFillsAsAFreshOneDoes) {
  // A coverage that the caller keeps holds one sweep and is swept again for another polygon or
  // another image size: filling through it after it served others gives what a fill with a
  // coverage of its own gives.
  const auto star = Rect(3.3, 2.7, 40.2, 31.9);
  TPolygon32 p;
  p.Antialiased = true;
  for (auto pt : star) p.Add(pt);
  TBitmap32 own, first, small, again;
  for (TBitmap32* b : {&own, &first, &again}) b->SetSize(48, 40);
  small.SetSize(20, 12);
  p.DrawFill(own, TColor32::Argb(0xC0FFFFFF));
  TPolygonCoverage coverage;
  p.DrawFill(first, TColor32::Argb(0xC0FFFFFF), coverage);
  p.DrawFill(small, TColor32::Argb(0xC0FFFFFF), coverage);
  for (int k = 0; k < 6; ++k) {
    TPolygon32 other;
    other.Antialiased = true;
    for (auto pt : Rect(k, k, 10 + k, 7.5)) other.Add(pt);
    other.DrawFill(again, TColor32::Argb(0xFF000000), coverage);
  }
  again.Clear(TColor32{});
  p.DrawFill(again, TColor32::Argb(0xC0FFFFFF), coverage);
  for (int i = 0; i < 48 * 40; ++i) {
    ASSERT_EQ(first.Bits()[i], own.Bits()[i]) << i;
    ASSERT_EQ(again.Bits()[i], own.Bits()[i]) << i;
  }
  const std::vector<int> expected = AreaCoverageOf(star, 20, 12);
  for (int i = 0; i < 20 * 12; ++i)
    EXPECT_EQ(small.Bits()[i], expected[size_t(i)] ? BlendPixelCoverage(TColor32::Argb(0xC0FFFFFF), TColor32{},
                                                                        uint32_t(expected[size_t(i)]))
                                                   : TColor32{})
        << i;
}

TEST(Polygon, OneSweepFillsSeveralImagesEachInItsColour) {
  // The clock fills a hand on its colour layer and on its alpha layer from one sweep: one image at
  // a time, or both in one pass over the coverage.
  TPolygon32 p;
  p.Antialiased = true;
  for (auto pt : Rect(1.5, 0.25, 6.75, 5.5)) p.Add(pt);
  TBitmap32 skin, alpha, skinAlone, alphaAlone, skinPaired, alphaPaired;
  for (TBitmap32* b : {&skin, &alpha, &skinAlone, &alphaAlone, &skinPaired, &alphaPaired}) b->SetSize(8, 6);
  for (TBitmap32* b : {&alpha, &alphaAlone, &alphaPaired}) b->Clear(TColor32::Argb(0xFF000000));
  TPolygonCoverage coverage;
  p.DrawFill(skin, TColor32::Argb(0xFF102030), coverage);
  p.DrawFill(alpha, TColor32::Argb(0xAFFFFFFF), coverage);
  p.DrawFill(skinAlone, TColor32::Argb(0xFF102030));
  p.DrawFill(alphaAlone, TColor32::Argb(0xAFFFFFFF));
  TChangedSpans pairedChanges;
  pairedChanges.Reset(6);
  alphaPaired.TrackChanges(&pairedChanges);
  coverage.Fill(skinPaired, TColor32::Argb(0xFF102030), alphaPaired, TColor32::Argb(0xAFFFFFFF));
  for (int i = 0; i < 48; ++i) {
    EXPECT_EQ(skin.Bits()[i], skinAlone.Bits()[i]) << i;
    EXPECT_EQ(alpha.Bits()[i], alphaAlone.Bits()[i]) << i;
    EXPECT_EQ(skinPaired.Bits()[i], skinAlone.Bits()[i]) << i;
    EXPECT_EQ(alphaPaired.Bits()[i], alphaAlone.Bits()[i]) << i;
  }
  EXPECT_EQ(skin.Pixel(3, 2).Argb(), 0xFF102030u);
  EXPECT_EQ(alpha.Pixel(3, 2), BlendPixel(TColor32::Argb(0xAFFFFFFF), TColor32::Argb(0xFF000000)));
  // Both images report what they were given, the second as much as the first.
  EXPECT_EQ(pairedChanges.Top(), 0);
  EXPECT_EQ(pairedChanges.Bottom(), 6);
  EXPECT_LE(pairedChanges.Left(2), 1);
  EXPECT_GE(pairedChanges.Right(2), 7);
  alphaPaired.TrackChanges(nullptr);
}

TEST(Polygon, DegeneratePolygonsDrawNothing) {
  TBitmap32 b;
  b.SetSize(4, 4);
  TPolygon32 p;
  p.DrawFill(b, TColor32::Argb(0xFFFFFFFF));
  p.Add(FixedPoint(0, 0));
  p.Add(FixedPoint(4, 4));
  p.DrawFill(b, TColor32::Argb(0xFFFFFFFF));
  p.Add(FixedPoint(2, 2));  // three points on a line: no area
  p.DrawFill(b, TColor32::Argb(0xFFFFFFFF));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(b.Bits()[i].Argb(), 0u);
}

TEST(Rotation, CounterClockwiseOnScreen) {
  TAffineTransformation t;
  t.Rotate(98, 98, 90);
  // Right of the centre turns to above it.
  const TFloatPoint up = t.Transform(TFloatPoint{108, 98});
  EXPECT_NEAR(up.X, 98, 1e-4);
  EXPECT_NEAR(up.Y, 88, 1e-4);
  // The hour bar at 10:10:10 (55 degrees): its tip corners near (52.3, 70.9) and (56.9, 64.3).
  t.Rotate(98, 98, 55);
  const TFloatPoint a = t.Transform(TFloatPoint{94, 45}), b = t.Transform(TFloatPoint{102, 45});
  EXPECT_NEAR(a.X, 52.3, 0.05);
  EXPECT_NEAR(a.Y, 70.9, 0.05);
  EXPECT_NEAR(b.X, 56.9, 0.05);
  EXPECT_NEAR(b.Y, 64.3, 0.05);
}

TEST(Rotation, HourBarAtThreeOClockIsAnExactRectangle) {
  // The hour bar of 3:00 (angle 270): corners (102, 108), (94, 108), (94, 45), (102, 45) about
  // (98, 98) land on whole pixels and fill x 88..150, y 94..101 exactly.
  const TPolygon32 bar = HourBar(270);
  const TFixedPoint expected[] = {FixedPoint(88, 102), FixedPoint(88, 94), FixedPoint(151, 94), FixedPoint(151, 102)};
  ASSERT_EQ(bar.Points().size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar.Points()[size_t(i)], expected[i]) << i;

  TBitmap32 b;
  b.SetSize(196, 196);
  bar.DrawFill(b, TColor32::Argb(0xFF000000));
  for (int y = 0; y < 196; ++y)
    for (int x = 0; x < 196; ++x) {
      const bool inside = x >= 88 && x < 151 && y >= 94 && y < 102;
      ASSERT_EQ(b.Pixel(x, y).Argb(), inside ? 0xFF000000u : 0u) << x << "," << y;
    }
}

TEST(Rotation, BarsClipAtTheImageEdge) {
  // A long bar turned so it sticks out of a small image on every side.
  TBitmap32 b;
  b.SetSize(20, 20);
  TPolygon32 bar;
  bar.Antialiased = true;
  for (auto pt : Rect(-40, 8, 60, 12)) bar.Add(pt);
  TAffineTransformation t;
  t.Rotate(10, 10, 33);
  bar.Transform(t);
  bar.DrawFill(b, TColor32::Argb(0xFFFFFFFF));
  EXPECT_EQ(b.Pixel(10, 10).Argb(), 0xFFFFFFFFu);
  EXPECT_EQ(b.Pixel(0, 0).Argb(), 0u);
  EXPECT_EQ(b.Pixel(19, 0).Argb(), 0u);
}

}  // namespace
