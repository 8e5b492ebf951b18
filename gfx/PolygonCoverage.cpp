/*
 * Sweeps a polygon once into a packed list of covered rows, then blends that list into images as
 * often as asked. Render compares its arguments with the stored points, size and mode; on a
 * difference it runs one of two rasterizers through Sweep, which appends each row's values to one
 * shared array. Fill only reads these rows, so Render must come first.
 */
#include "gfx/PolygonCoverage.h"

#include <algorithm>
#include <cassert>

#include "gfx/Blend.h"
#include "gfx/Polygon32.h"

bool TPolygonCoverage::Holds(std::span<const TFixedPoint> points, int width, int height, bool antialiased) const {
  // This form of equal compares the lengths too, so a contour that merely begins like the stored
  // one does not match.
  return FValid && width == FWidth && height == FHeight && antialiased == FAntialiased &&
         std::equal(points.begin(), points.end(), FPoints.begin(), FPoints.end());
}

// Room for any polygon on an image of the size: a row for every image row and a value for every
// pixel; the points of a polygon that keeps them inline.
void TPolygonCoverage::Reserve(int width, int height) {
  // Each dimension keeps its own maximum: 100 x 50 and then 50 x 100 reserve 100 x 100.
  FReservedWidth = std::max(width, FReservedWidth);
  FReservedHeight = std::max(height, FReservedHeight);
  FPoints.reserve(TPolygon32::kInlinePoints);
  FRows.reserve(size_t(FReservedHeight));
  FValues.reserve(size_t(FReservedWidth) * size_t(FReservedHeight));
}

void TPolygonCoverage::Render(std::span<const TFixedPoint> points, int width, int height, bool antialiased) {
  if (Holds(points, width, height, antialiased)) return;
  if (width > FReservedWidth || height > FReservedHeight) Reserve(width, height);
  // Stays false until the sweep is complete, so an exception on the way leaves nothing that Holds
  // would accept.
  FValid = false;
  FPoints.assign(points.begin(), points.end());
  FWidth = width;
  FHeight = height;
  FAntialiased = antialiased;
  FRows.clear();
  FValues.clear();
  if (antialiased) {
    FArea.Begin(points, width, height);
    Sweep(FArea);
  } else {
    FCentres.Begin(points, width, height);
    Sweep(FCentres);
  }
  FValid = true;
}

template <class TRasterizer>
void TPolygonCoverage::Sweep(TRasterizer& rasterizer) {
  for (int y = rasterizer.FirstRow(); y < rasterizer.EndRow(); ++y) {
    int left, right;
    if (!rasterizer.SweepRow(y, left, right)) continue;
    // Taken before the values are appended, so Offset is the index of the row's first one; unlike
    // a pointer it survives the growth of FValues.
    FRows.push_back({y, left, right, FValues.size()});
    FValues.insert(FValues.end(), rasterizer.Coverage() + left, rasterizer.Coverage() + right);
  }
}

void TPolygonCoverage::Fill(TBitmap32& bitmap, TColor32 color) const {
  assert(!FValid || (bitmap.Width() == FWidth && bitmap.Height() == FHeight));
  if (AlphaComponent(color) == 0) return;
  for (const TRow& row : FRows) {
    BlendCoverageRun(bitmap.ScanLine(row.Y) + row.Left, FValues.data() + row.Offset, row.Right - row.Left, color);
    bitmap.Changed(row.Y, row.Left, row.Right);
  }
}

void TPolygonCoverage::Fill(TBitmap32& first, TColor32 firstColor, TBitmap32& second, TColor32 secondColor) const {
  assert(!FValid || (first.Width() == FWidth && first.Height() == FHeight && second.Width() == FWidth &&
                     second.Height() == FHeight));
  // A colour with alpha 0 neither blends nor reports a change on its image, while the other image
  // is still filled.
  const bool toFirst = AlphaComponent(firstColor) != 0, toSecond = AlphaComponent(secondColor) != 0;
  for (const TRow& row : FRows) {
    const uint8_t* coverage = FValues.data() + row.Offset;
    const int n = row.Right - row.Left;
    if (toFirst) {
      BlendCoverageRun(first.ScanLine(row.Y) + row.Left, coverage, n, firstColor);
      first.Changed(row.Y, row.Left, row.Right);
    }
    if (toSecond) {
      BlendCoverageRun(second.ScanLine(row.Y) + row.Left, coverage, n, secondColor);
      second.Changed(row.Y, row.Left, row.Right);
    }
  }
}
