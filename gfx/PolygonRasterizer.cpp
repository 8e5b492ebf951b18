#include "gfx/PolygonRasterizer.h"

#include <algorithm>
#include <cstdint>

// Pixel centres lie half a pixel (kFixedOne / 2 in 16.16) past each pixel's start, on both axes.

namespace {

constexpr int64_t kHalf = kFixedOne / 2;

// Largest integer not above v, without a library call.
int64_t Floor(double v) {
  const int64_t i = int64_t(v);
  return i > v ? i - 1 : i;
}

// Ceiling of a / 2^shift for any sign of a (arithmetic shifts floor).
int64_t CeilShift(int64_t a, int shift) { return -((-a) >> shift); }

}  // namespace

void TPolygonRasterizer::Begin(std::span<const TFixedPoint> points, int width, int height) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  FEdges.clear();
  int64_t minY = 0, maxY = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const TFixedPoint a = points[i], b = points[(i + 1) % points.size()];
    if (i == 0 || a.Y < minY) minY = a.Y;
    if (i == 0 || a.Y > maxY) maxY = a.Y;
    if (a.Y == b.Y) continue;  // horizontal edges cross no centre line
    const TFixedPoint& top = a.Y < b.Y ? a : b;
    const TFixedPoint& bottom = a.Y < b.Y ? b : a;
    FEdges.push_back({top.X, top.Y, bottom.Y, double(int64_t(bottom.X) - top.X) / double(int64_t(bottom.Y) - top.Y)});
  }
  if (FEdges.empty()) {
    FFirstRow = FEndRow = 0;
  } else {
    FFirstRow = int(std::clamp<int64_t>(minY >> kFixedShift, 0, FHeight));
    FEndRow = int(std::clamp<int64_t>(CeilShift(maxY, kFixedShift), FFirstRow, FHeight));
  }
  ClearRow();  // the last row of the polygon before
  if (FCoverage.size() < size_t(FWidth)) FCoverage.assign(size_t(FWidth), 0);
}

void TPolygonRasterizer::ClearRow() {
  if (FMinPixel <= FMaxPixel) std::fill(FCoverage.begin() + FMinPixel, FCoverage.begin() + FMaxPixel + 1, 0);
  FMinPixel = FWidth;
  FMaxPixel = -1;
}

// Covers the pixels whose centres lie in [x0, x1) (16.16) on the current row.
[[gnu::always_inline]] inline void TPolygonRasterizer::AddSpan(int64_t x0, int64_t x1) {
  const int64_t p0 = std::clamp<int64_t>(CeilShift(x0 - kHalf, kFixedShift), 0, FWidth);
  const int64_t p1 = std::clamp<int64_t>(CeilShift(x1 - kHalf, kFixedShift), 0, FWidth);
  if (p0 >= p1) return;
  std::fill(FCoverage.begin() + p0, FCoverage.begin() + p1, uint8_t(255));
  FMinPixel = std::min(FMinPixel, int(p0));
  FMaxPixel = std::max(FMaxPixel, int(p1) - 1);
}

bool TPolygonRasterizer::SweepRow(int y, int& left, int& right) {
  ClearRow();  // so that the pixels between this row's spans read 0
  // Each edge crosses the row's centre line when that lies in [Y0, Y1).
  const int64_t centreY = (int64_t(y) << kFixedShift) + kHalf;
  FCrossings.clear();
  for (const TEdge& e : FEdges)
    if (e.Y0 <= centreY && centreY < e.Y1) FCrossings.push_back(e.X0 + Floor(double(centreY - e.Y0) * e.Slope));
  int64_t* c = FCrossings.data();
  const size_t n = FCrossings.size();
  if (n == 2) {  // any convex polygon
    AddSpan(std::min(c[0], c[1]), std::max(c[0], c[1]));
  } else {
    for (size_t i = 1; i < n; ++i) {  // few crossings: insertion sort
      const int64_t x = c[i];
      size_t k = i;
      for (; k > 0 && c[k - 1] > x; --k) c[k] = c[k - 1];
      c[k] = x;
    }
    for (size_t i = 0; i + 1 < n; i += 2) AddSpan(c[i], c[i + 1]);
  }
  if (FMinPixel > FMaxPixel) return false;
  left = FMinPixel;
  right = FMaxPixel + 1;
  return true;
}
