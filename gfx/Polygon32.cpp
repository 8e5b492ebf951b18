#include "Polygon32.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "PolygonRasterizer.h"

// ---- TAffineTransformation ----

void TAffineTransformation::Rotate(float cx, float cy, float alpha) {
  const float radians = alpha * float(std::numbers::pi / 180);
  FCx = cx;
  FCy = cy;
  FCos = std::cos(radians);
  FSin = std::sin(radians);
}

TFloatPoint TAffineTransformation::Transform(TFloatPoint p) const {
  const float x = p.X - FCx, y = p.Y - FCy;
  return {FCx + FCos * x + FSin * y, FCy - FSin * x + FCos * y};
}

TFixedPoint TAffineTransformation::Transform(TFixedPoint p) const {
  const TFloatPoint q = Transform(TFloatPoint{float(p.X) / FixedOne, float(p.Y) / FixedOne});
  return {TFixed(std::lround(double(q.X) * FixedOne)), TFixed(std::lround(double(q.Y) * FixedOne))};
}

// ---- TPolygon32 ----

void TPolygon32::Add(TFixedPoint p) {
  if (FMore.empty() && FCount < kInlinePoints) {
    FInline[FCount++] = p;
    return;
  }
  if (FMore.empty()) FMore.assign(FInline.begin(), FInline.begin() + FCount);
  FMore.push_back(p);
  ++FCount;
}

void TPolygon32::Clear() {
  FMore.clear();
  FCount = 0;
}

std::span<const TFixedPoint> TPolygon32::Points() const {
  if (!FMore.empty()) return FMore;
  return {FInline.data(), FCount};
}

void TPolygon32::Transform(const TAffineTransformation& t) {
  TFixedPoint* p = FMore.empty() ? FInline.data() : FMore.data();
  for (size_t i = 0; i < FCount; ++i) p[i] = t.Transform(p[i]);
}

void TPolygon32::DrawFill(TBitmap32& bitmap, TColor32 color) const {
  if (FCount < 3 || bitmap.Empty() || (color >> 24) == 0) return;
  // One rasteriser per thread, kept between fills so that its buffers are reused.
  thread_local TPolygonRasterizer rasterizer;
  rasterizer.Begin(Points(), bitmap.Width(), bitmap.Height(), Antialiased ? 8 : 1);
  for (int y = rasterizer.FirstRow(); y < rasterizer.EndRow(); ++y) {
    int left, right;
    if (!rasterizer.SweepRow(y, left, right)) continue;
    TColor32* line = bitmap.ScanLine(y);
    const uint8_t* coverage = rasterizer.Coverage();
    for (int x = left; x < right; ++x)
      if (coverage[x]) line[x] = BlendPixelCoverage(color, line[x], coverage[x]);
  }
}

// ---- TPolygonRasterizer ----

namespace {

// Floor and ceiling of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

}  // namespace

void TPolygonRasterizer::Begin(std::span<const TFixedPoint> points, int width, int height, int subSamples) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  FSub = std::max(subSamples, 1);
  FEdges.clear();
  int64_t minY = 0, maxY = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const TFixedPoint a = points[i], b = points[(i + 1) % points.size()];
    if (i == 0 || a.Y < minY) minY = a.Y;
    if (i == 0 || a.Y > maxY) maxY = a.Y;
    if (a.Y == b.Y) continue;  // horizontal edges cross no sample row
    if (a.Y < b.Y)
      FEdges.push_back({a.X, a.Y, b.X, b.Y});
    else
      FEdges.push_back({b.X, b.Y, a.X, a.Y});
  }
  if (FEdges.empty()) {
    FFirstRow = FEndRow = 0;
  } else {
    FFirstRow = int(std::clamp<int64_t>(FloorDiv(minY, FixedOne), 0, FHeight));
    FEndRow = int(std::clamp<int64_t>(CeilDiv(maxY, FixedOne), FFirstRow, FHeight));
  }
  if (FCells.size() < size_t(FWidth) + 1) {
    FCells.assign(size_t(FWidth) + 1, 0);
    FRuns.assign(size_t(FWidth) + 1, 0);
    FCoverage.assign(size_t(FWidth) + 1, 0);
  }
}

// Adds the samples whose centres lie in [x0, x1) (16.16) on the current sample row.
void TPolygonRasterizer::AddSpan(int64_t x0, int64_t x1) {
  const int64_t step = FixedOne / FSub, half = step / 2;
  const int64_t limit = int64_t(FWidth) * FSub;
  const int64_t k0 = std::clamp<int64_t>(CeilDiv(x0 - half, step), 0, limit);
  const int64_t k1 = std::clamp<int64_t>(CeilDiv(x1 - half, step), 0, limit);
  if (k0 >= k1) return;
  const int p0 = int(k0 / FSub), p1 = int((k1 - 1) / FSub);
  FMinPixel = std::min(FMinPixel, p0);
  FMaxPixel = std::max(FMaxPixel, p1);
  if (p0 == p1) {
    FCells[p0] += int32_t(k1 - k0);
    return;
  }
  FCells[p0] += int32_t(int64_t(p0 + 1) * FSub - k0);
  FCells[p1] += int32_t(k1 - int64_t(p1) * FSub);
  FRuns[p0 + 1] += FSub;  // pixels p0 + 1 .. p1 - 1 hold FSub samples of this row
  FRuns[p1] -= FSub;
}

bool TPolygonRasterizer::SweepRow(int y, int& left, int& right) {
  FMinPixel = FWidth;
  FMaxPixel = -1;
  const int64_t step = FixedOne / FSub;
  for (int j = 0; j < FSub; ++j) {
    const int64_t sampleY = int64_t(y) * FixedOne + j * step + step / 2;
    FCrossings.clear();
    for (const TEdge& e : FEdges) {
      if (sampleY < e.Y0 || sampleY >= e.Y1) continue;
      const double dx = double(sampleY - e.Y0) * double(e.X1 - e.X0) / double(e.Y1 - e.Y0);
      FCrossings.push_back(e.X0 + int64_t(std::floor(dx)));
    }
    std::sort(FCrossings.begin(), FCrossings.end());
    for (size_t i = 0; i + 1 < FCrossings.size(); i += 2) AddSpan(FCrossings[i], FCrossings[i + 1]);
  }
  if (FMinPixel > FMaxPixel) return false;
  // Resolve the counts into 0..255 and clear the cells for the next row.
  const int full = FSub * FSub;
  int32_t run = 0;
  for (int x = FMinPixel; x <= FMaxPixel; ++x) {
    run += FRuns[x];
    const int32_t samples = FCells[x] + run;
    FCoverage[x] = uint8_t((samples * 255 + full / 2) / full);
    FCells[x] = 0;
    FRuns[x] = 0;
  }
  left = FMinPixel;
  right = FMaxPixel + 1;
  return true;
}
