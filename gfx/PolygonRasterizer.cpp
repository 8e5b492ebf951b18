#include "gfx/PolygonRasterizer.h"

#include <algorithm>
#include <cstdint>

// Sub-sample rows and columns are kFixedOne >> FShift units of 16.16 apart, so every division by
// their spacing is a shift. A sample's centre lies half a spacing past its start.

namespace {

// Largest integer not above v, without a library call.
int64_t Floor(double v) {
  const int64_t i = int64_t(v);
  return i > v ? i - 1 : i;
}

// Ceiling of a / 2^shift for any sign of a (arithmetic shifts floor).
int64_t CeilShift(int64_t a, int shift) { return -((-a) >> shift); }

}  // namespace

void TPolygonRasterizer::Begin(std::span<const TFixedPoint> points, int width, int height, int subSamples) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  FShift = 0;
  while (FShift < kMaxSubSampleShift && (2 << FShift) <= subSamples) ++FShift;
  FSub = 1 << FShift;
  FEdges.clear();
  int64_t minY = 0, maxY = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const TFixedPoint a = points[i], b = points[(i + 1) % points.size()];
    if (i == 0 || a.Y < minY) minY = a.Y;
    if (i == 0 || a.Y > maxY) maxY = a.Y;
    if (a.Y == b.Y) continue;  // horizontal edges cross no sample row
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
  if (FCells.size() < size_t(FWidth) + 1) {
    FCells.assign(size_t(FWidth) + 1, 0);
    FRuns.assign(size_t(FWidth) + 1, 0);
    FCoverage.assign(size_t(FWidth) + 1, 0);
  }
}

// Adds the samples whose centres lie in [x0, x1) (16.16) on the current sample row.
[[gnu::always_inline]] inline void TPolygonRasterizer::AddSpan(int64_t x0, int64_t x1) {
  const int spacingShift = kFixedShift - FShift;
  const int64_t half = (int64_t(1) << spacingShift) / 2;
  const int64_t limit = int64_t(FWidth) << FShift;
  const int64_t k0 = std::clamp<int64_t>(CeilShift(x0 - half, spacingShift), 0, limit);
  const int64_t k1 = std::clamp<int64_t>(CeilShift(x1 - half, spacingShift), 0, limit);
  if (k0 >= k1) return;
  const int p0 = int(k0 >> FShift), p1 = int((k1 - 1) >> FShift);
  FMinPixel = std::min(FMinPixel, p0);
  FMaxPixel = std::max(FMaxPixel, p1);
  if (p0 == p1) {
    FCells[p0] += int32_t(k1 - k0);
    return;
  }
  FCells[p0] += int32_t((int64_t(p0 + 1) << FShift) - k0);
  FCells[p1] += int32_t(k1 - (int64_t(p1) << FShift));
  FRuns[p0 + 1] += FSub;  // pixels p0 + 1 .. p1 - 1 hold FSub samples of this row
  FRuns[p1] -= FSub;
}

bool TPolygonRasterizer::SweepRow(int y, int& left, int& right) {
  FMinPixel = FWidth;
  FMaxPixel = -1;
  const int spacingShift = kFixedShift - FShift;
  const int64_t spacing = int64_t(1) << spacingShift;
  const int64_t rowTop = int64_t(y) << kFixedShift;
  const size_t stride = FEdges.size();
  if (FCrossings.size() < stride * size_t(FSub)) FCrossings.resize(stride * size_t(FSub));
  std::fill_n(FCrossingCount, FSub, 0);
  // Each edge adds its crossing to the sample rows j of this pixel row whose centre
  // rowTop + j * spacing + spacing / 2 lies in [Y0, Y1).
  for (const TEdge& e : FEdges) {
    const int64_t first = std::max<int64_t>(CeilShift(e.Y0 - rowTop - spacing / 2, spacingShift), 0);
    const int64_t end = std::min<int64_t>(CeilShift(e.Y1 - rowTop - spacing / 2, spacingShift), FSub);
    for (int64_t j = first; j < end; ++j) {
      const int64_t sampleY = rowTop + j * spacing + spacing / 2;
      FCrossings[size_t(j) * stride + size_t(FCrossingCount[j]++)] = e.X0 + Floor(double(sampleY - e.Y0) * e.Slope);
    }
  }
  for (int j = 0; j < FSub; ++j) {
    int64_t* c = FCrossings.data() + size_t(j) * stride;
    const int n = FCrossingCount[j];
    if (n == 2) {  // any convex polygon
      AddSpan(std::min(c[0], c[1]), std::max(c[0], c[1]));
      continue;
    }
    for (int i = 1; i < n; ++i) {  // few crossings: insertion sort
      const int64_t x = c[i];
      int k = i;
      for (; k > 0 && c[k - 1] > x; --k) c[k] = c[k - 1];
      c[k] = x;
    }
    for (int i = 0; i + 1 < n; i += 2) AddSpan(c[i], c[i + 1]);
  }
  if (FMinPixel > FMaxPixel) return false;
  // Resolve the counts into 0..255 and clear the cells for the next row.
  const int fullShift = 2 * FShift;  // FSub * FSub samples make a fully covered pixel
  const int32_t half = (1 << fullShift) / 2;
  int32_t run = 0;
  for (int x = FMinPixel; x <= FMaxPixel; ++x) {
    run += FRuns[x];
    const int32_t samples = FCells[x] + run;
    FCoverage[x] = uint8_t((samples * 255 + half) >> fullShift);
    FCells[x] = 0;
    FRuns[x] = 0;
  }
  left = FMinPixel;
  right = FMaxPixel + 1;
  return true;
}
