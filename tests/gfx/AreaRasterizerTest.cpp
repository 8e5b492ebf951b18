// The exact-area rasteriser against an independent model: each pixel's square clipped by the
// polygon (Sutherland-Hodgman) and the clipped part's area (the shoelace formula), for polygons of
// either winding, inside the image and across its sides, from a hand's bar at every angle to a
// triangle within one pixel. Every pixel's coverage is the model's, rounded, within 1.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "gfx/AreaRasterizer.h"

namespace {

struct TPoint2 {
  double X, Y;
};

// The polygon's part on the inner side of the line x = bound (keepBelow: x <= bound; else >=), or
// of y = bound when vertical.
std::vector<TPoint2> Clip(const std::vector<TPoint2>& polygon, double bound, bool vertical, bool keepBelow) {
  std::vector<TPoint2> out;
  const auto value = [&](const TPoint2& p) { return vertical ? p.Y : p.X; };
  const auto inside = [&](const TPoint2& p) { return keepBelow ? value(p) <= bound : value(p) >= bound; };
  for (size_t i = 0; i < polygon.size(); ++i) {
    const TPoint2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    if (inside(a)) out.push_back(a);
    if (inside(a) != inside(b)) {
      const double t = (bound - value(a)) / (value(b) - value(a));
      out.push_back({a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)});
    }
  }
  return out;
}

double Area(const std::vector<TPoint2>& polygon) {
  double twice = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const TPoint2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    twice += a.X * b.Y - b.X * a.Y;
  }
  return std::fabs(twice) / 2;
}

// The model's coverage of pixel (x, y), 0..255.
int ModelCoverage(const std::vector<TPoint2>& polygon, int x, int y) {
  auto part = Clip(polygon, x, false, false);
  part = Clip(part, x + 1, false, true);
  part = Clip(part, y, true, false);
  part = Clip(part, y + 1, true, true);
  return int(std::lround(std::min(Area(part), 1.0) * 255));
}

// A hand's bar: a rectangle of the length and width about (cx, cy), turned by the angle.
std::vector<TPoint2> Bar(double cx, double cy, double length, double tail, double width, double degrees) {
  const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  const std::vector<TPoint2> corners{
      {-tail, -width / 2}, {length, -width / 2}, {length, width / 2}, {-tail, width / 2}};
  std::vector<TPoint2> turned;
  for (const TPoint2& p : corners) turned.push_back({cx + p.X * c - p.Y * s, cy + p.X * s + p.Y * c});
  return turned;
}

// Whether the rasteriser gives every pixel of a width x height image the model's coverage, within 1.
::testing::AssertionResult CoversAsModel(const std::vector<TPoint2>& polygon, int width, int height) {
  std::vector<TFixedPoint> points;
  for (const TPoint2& p : polygon)
    points.push_back({int32_t(std::lround(p.X * kFixedOne)), int32_t(std::lround(p.Y * kFixedOne))});
  // The model takes the points as the rasteriser gets them, in 16.16.
  std::vector<TPoint2> exact;
  for (const TFixedPoint& p : points) exact.push_back({double(p.X) / kFixedOne, double(p.Y) / kFixedOne});
  TAreaRasterizer rasterizer;
  rasterizer.Begin(points, width, height);
  for (int y = 0; y < height; ++y) {
    int left = 0, right = 0;
    const bool any = y >= rasterizer.FirstRow() && y < rasterizer.EndRow() && rasterizer.SweepRow(y, left, right);
    for (int x = 0; x < width; ++x) {
      const int got = any && x >= left && x < right ? rasterizer.Coverage()[x] : 0;
      const int want = ModelCoverage(exact, x, y);
      if (std::abs(got - want) > 1)
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " has " << got << ", the model " << want;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(AreaRasterizer, AHandsBarAtEveryAngleCoversEachPixelByItsArea) {
  for (int degrees = 0; degrees < 360; degrees += 7) {
    SCOPED_TRACE(degrees);
    EXPECT_TRUE(CoversAsModel(Bar(24.3, 24.6, 19.5, 3.5, 4.2, degrees), 48, 48));
    EXPECT_TRUE(CoversAsModel(Bar(24.0, 24.0, 20, 4, 1, degrees + 0.5), 48, 48)) << "a bar a pixel wide";
  }
}

TEST(AreaRasterizer, ShapesOfEitherWindingInsideAndAcrossTheImagesSides) {
  struct TCase {
    const char* Name;
    std::vector<TPoint2> Polygon;
  } cases[] = {
      {"a triangle within one pixel", {{3.2, 4.1}, {3.9, 4.3}, {3.4, 4.8}}},
      {"the same, wound the other way", {{3.2, 4.1}, {3.4, 4.8}, {3.9, 4.3}}},
      {"a square on pixel boundaries", {{2, 2}, {7, 2}, {7, 6}, {2, 6}}},
      {"a thin sliver, nearly flat", {{1.1, 5.0}, {14.9, 5.3}, {14.9, 5.35}, {1.1, 5.05}}},
      {"across the left side", {{-6.5, 1.5}, {4.25, 3.0}, {-2.0, 9.75}}},
      {"across the right side", {{10.5, 2.5}, {21.0, 4.0}, {12.0, 11.5}}},
      {"across the top and bottom", {{5.5, -3.0}, {8.5, -1.0}, {7.0, 19.0}}},
      {"over the whole image", {{-5, -5}, {25, -5}, {25, 25}, {-5, 25}}},
      {"a concave arrow", {{2, 2}, {12, 7}, {2, 12}, {5.5, 7}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(CoversAsModel(c.Polygon, 16, 14));
  }
}

TEST(AreaRasterizer, RowsWithoutCoverageAndEmptyPolygonsGiveNone) {
  TAreaRasterizer rasterizer;
  const std::vector<TFixedPoint> flat{{0, 5 << 16}, {10 << 16, 5 << 16}};
  rasterizer.Begin(flat, 16, 16);
  EXPECT_EQ(rasterizer.FirstRow(), rasterizer.EndRow()) << "no edge that is not horizontal";
  const std::vector<TFixedPoint> outside{{20 << 16, 2 << 16}, {30 << 16, 2 << 16}, {25 << 16, 9 << 16}};
  rasterizer.Begin(outside, 16, 16);
  int left = 0, right = 0;
  for (int y = rasterizer.FirstRow(); y < rasterizer.EndRow(); ++y)
    EXPECT_FALSE(rasterizer.SweepRow(y, left, right)) << "right of the image, row " << y;
}

}  // namespace
