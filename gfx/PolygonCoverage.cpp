#include "gfx/PolygonCoverage.h"

#include <algorithm>
#include <cassert>

#include "gfx/Blend.h"
#include "gfx/Polygon32.h"

bool TPolygonCoverage::Holds(std::span<const TFixedPoint> points, int width, int height, int subSamples) const {
  return FValid && width == FWidth && height == FHeight && subSamples == FSubSamples &&
         std::equal(points.begin(), points.end(), FPoints.begin(), FPoints.end());
}

// Room for any polygon on an image of the size: a row for every image row and a value for every
// pixel; the points of a polygon that keeps them inline.
void TPolygonCoverage::Reserve(int width, int height) {
  FReservedWidth = std::max(width, FReservedWidth);
  FReservedHeight = std::max(height, FReservedHeight);
  FPoints.reserve(TPolygon32::kInlinePoints);
  FRows.reserve(size_t(FReservedHeight));
  FValues.reserve(size_t(FReservedWidth) * size_t(FReservedHeight));
}

void TPolygonCoverage::Render(std::span<const TFixedPoint> points, int width, int height, int subSamples) {
  if (Holds(points, width, height, subSamples)) return;
  if (width > FReservedWidth || height > FReservedHeight) Reserve(width, height);
  FValid = false;
  FPoints.assign(points.begin(), points.end());
  FWidth = width;
  FHeight = height;
  FSubSamples = subSamples;
  FRows.clear();
  FValues.clear();
  FRasterizer.Begin(points, width, height, subSamples);
  for (int y = FRasterizer.FirstRow(); y < FRasterizer.EndRow(); ++y) {
    int left, right;
    if (!FRasterizer.SweepRow(y, left, right)) continue;
    FRows.push_back({y, left, right, FValues.size()});
    FValues.insert(FValues.end(), FRasterizer.Coverage() + left, FRasterizer.Coverage() + right);
  }
  FValid = true;
}

void TPolygonCoverage::Fill(TBitmap32& bitmap, TColor32 color) const {
  assert(!FValid || (bitmap.Width() == FWidth && bitmap.Height() == FHeight));
  if ((color >> 24) == 0) return;
  for (const TRow& row : FRows) {
    BlendCoverageRun(bitmap.ScanLine(row.Y) + row.Left, FValues.data() + row.Offset, row.Right - row.Left, color);
    bitmap.Changed(row.Y, row.Left, row.Right);
  }
}
