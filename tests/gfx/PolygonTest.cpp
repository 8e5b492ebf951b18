#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "gfx/AreaRasterizer.h"
#include "gfx/Polygon32.h"
#include "gfx/PolygonRasterizer.h"
#include "tests/gfx/HourBar.h"

namespace {

TFixedPoint Fx(double x, double y) { return {TFixed(std::lround(x * 65536)), TFixed(std::lround(y * 65536))}; }

// Coverage of every pixel of a w x h image, row by row, swept by the rasteriser given (kept from
// polygon to polygon, as TPolygonCoverage keeps its own) or a fresh one. The rows' bounds are
// checked on the way, reported at the caller's line.
#define CoverageOf(...) CoverageOf_(__FILE__, __LINE__, __VA_ARGS__)
std::vector<int> CoverageOf_(const char* file, int line, const std::vector<TFixedPoint>& points, int w, int h,
                             TPolygonRasterizer* kept = nullptr) {
  const ::testing::ScopedTrace trace(file, line, "the coverage swept here");
  std::vector<int> out(size_t(w * h), 0);
  TPolygonRasterizer fresh;
  TPolygonRasterizer& r = kept ? *kept : fresh;
  r.Begin(points, w, h);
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

TEST(PolygonCoverage, RectanglesFillThePixelsWhoseCentresLieInside) {
  struct TCase {
    const char* Name;
    std::vector<TFixedPoint> Points;
    // Expected coverage by column inside rows 1..3; every other row is empty.
    std::vector<int> Row;
  } cases[] = {
      {"integer rectangle", Rect(2, 1, 6, 4), {0, 0, 255, 255, 255, 255, 0, 0}},
      {"edges short of the centres", Rect(2.6, 1, 6.4, 4), {0, 0, 0, 255, 255, 255, 0, 0}},
      {"edges just past the centres", Rect(2.4, 1, 5.6, 4), {0, 0, 255, 255, 255, 255, 0, 0}},
      {"a left edge on a centre takes it, a right edge leaves it",
       Rect(2.5, 1, 5.5, 4),
       {0, 0, 255, 255, 255, 0, 0, 0}},
      {"clockwise or not, the same", {Fx(2, 1), Fx(2, 4), Fx(6, 4), Fx(6, 1)}, {0, 0, 255, 255, 255, 255, 0, 0}},
      {"clipped at the left", Rect(-30, 1, 1.5, 4), {255, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const std::vector<int> got = CoverageOf(c.Points, 8, 6);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        const int expected = (y >= 1 && y <= 3) ? c.Row[size_t(x)] : 0;
        EXPECT_EQ(got[size_t(y * 8 + x)], expected) << c.Name << " at " << x << "," << y;
      }
  }
}

TEST(PolygonCoverage, ATopEdgeOnACentreTakesItABottomEdgeLeavesIt) {
  const std::vector<int> got = CoverageOf(Rect(1, 0.5, 3, 2.5), 4, 4);
  const int expected[4][4] = {{0, 255, 255, 0}, {0, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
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

// The model: a pixel is inside when its centre is, by the even-odd rule, counted in doubles on the
// points as the rasteriser gets them: the edges crossing the centre's row at or left of it, the top
// end of an edge counted and the bottom one not. Returns 255 or 0, or -1 where a crossing lies
// within 1/16384 of a pixel of the centre, which the rasteriser's rounding may put on either side
// (the exact ties are the tables' above).
int ModelCoverage(const std::vector<TFixedPoint>& points, int x, int y) {
  const double cx = x + 0.5, cy = y + 0.5;
  int left = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const TFixedPoint a = points[i], b = points[(i + 1) % points.size()];
    const double ax = a.X / 65536.0, ay = a.Y / 65536.0, bx = b.X / 65536.0, by = b.Y / 65536.0;
    if (std::min(ay, by) > cy || std::max(ay, by) <= cy) continue;
    const double crossing = ax + (cy - ay) * (bx - ax) / (by - ay);
    if (std::abs(crossing - cx) < 1.0 / 16384) return -1;
    if (crossing <= cx) ++left;
  }
  return left % 2 ? 255 : 0;
}

// A hand's bar: a rectangle of the length and width about (cx, cy), turned by the angle.
std::vector<TFixedPoint> Bar(double cx, double cy, double length, double tail, double width, double degrees) {
  const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  std::vector<TFixedPoint> turned;
  for (auto [x, y] : {std::pair{-tail, -width / 2}, {length, -width / 2}, {length, width / 2}, {-tail, width / 2}})
    turned.push_back(Fx(cx + x * c - y * s, cy + x * s + y * c));
  return turned;
}

TEST(PolygonCoverage, EachPixelIsCoveredWhenItsCentreLiesInside) {
  std::vector<std::pair<std::string, std::vector<TFixedPoint>>> shapes = {
      {"a triangle", {Fx(0.3, 0.7), Fx(16.2, 1.1), Fx(3.9, 15.6)}},
      {"the same, wound the other way", {Fx(0.3, 0.7), Fx(3.9, 15.6), Fx(16.2, 1.1)}},
      {"a concave arrow", {Fx(2.2, 2.1), Fx(15.3, 9.4), Fx(2.6, 17.8), Fx(6.1, 9.7)}},
      {"across every side of the image", {Fx(-6.3, 4.4), Fx(9.1, -5.2), Fx(27.7, 8.9), Fx(11.4, 26.1)}},
      {"a sliver narrower than a pixel", {Fx(1.1, 5.2), Fx(18.9, 6.3), Fx(18.9, 6.6), Fx(1.1, 5.4)}},
  };
  std::vector<TFixedPoint> star;  // crosses itself: its middle is enclosed twice
  for (int i = 0; i < 5; ++i) {
    const double a = (i * 2 % 5) * 2 * std::numbers::pi / 5 - std::numbers::pi / 2;
    star.push_back(Fx(10.3 + 9.1 * std::cos(a), 10.2 + 9.3 * std::sin(a)));
  }
  shapes.emplace_back("a pentagram", star);
  for (int degrees = 0; degrees < 360; degrees += 11)
    shapes.emplace_back("a bar at " + std::to_string(degrees) + " degrees", Bar(10.2, 10.4, 9.3, 2.6, 3.7, degrees));
  // One rasteriser for all, as the clock keeps one: nothing of a polygon stays for the next.
  TPolygonRasterizer kept;
  for (const auto& [name, points] : shapes) {
    SCOPED_TRACE(name);
    const std::vector<int> got = CoverageOf(points, 20, 20, &kept);
    int compared = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const int want = ModelCoverage(points, x, y);
        if (want < 0) continue;
        ++compared;
        EXPECT_EQ(got[size_t(y * 20 + x)], want) << x << "," << y;
      }
    EXPECT_GT(compared, 390) << "few pixels left to either side";
  }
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
