#include "gfx/AreaRasterizer.h"

#include <algorithm>
#include <cmath>

// The cells of a row hold signed areas: an edge that goes down (in y) adds, one that goes up
// subtracts. Within its row an edge runs from (xa, ya) to (xb, yb), d = yb - ya times its
// direction. To the cell of each pixel x it crosses it adds d times the part of the cell's height
// band that lies right of it, and the rest to the cell after, so that the sum of the cells from the
// left is, at each pixel, the area of the pixel inside the polygon (for a polygon whose edges do
// not cross; its absolute value for either winding). An edge left of the image acts as if it ran
// down the image's left side, one right of it as if it ran past its last pixel: the coverage inside
// the image is the same.

void TAreaRasterizer::Begin(std::span<const TFixedPoint> points, int width, int height) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  FEdges.clear();
  double minY = 0, maxY = 0;
  constexpr double kUnit = 1.0 / kFixedOne;
  for (size_t i = 0; i < points.size(); ++i) {
    const TFixedPoint a = points[i], b = points[(i + 1) % points.size()];
    const double ay = a.Y * kUnit, by = b.Y * kUnit;
    if (i == 0 || ay < minY) minY = ay;
    if (i == 0 || ay > maxY) maxY = ay;
    if (a.Y == b.Y) continue;  // a horizontal edge adds no area
    FEdges.push_back({a.X * kUnit, ay, b.X * kUnit, by});
  }
  if (FEdges.empty()) {
    FFirstRow = FEndRow = 0;
  } else {
    FFirstRow = int(std::clamp(std::floor(minY), 0.0, double(FHeight)));
    FEndRow = std::clamp(int(std::ceil(maxY)), FFirstRow, FHeight);
  }
  if (FCells.size() < size_t(FWidth) + 2) {
    FCells.assign(size_t(FWidth) + 2, 0.0);
    FCoverage.assign(size_t(FWidth) + 1, 0);
  }
}

[[gnu::always_inline]] inline void TAreaRasterizer::Add(int x, double area) {
  x = std::clamp(x, 0, FWidth);
  FCells[size_t(x)] += area;
  FMinCell = std::min(FMinCell, x);
  FMaxCell = std::max(FMaxCell, x);
}

void TAreaRasterizer::AddEdge(const TEdge& e, double rowTop) {
  const double ya = std::max(std::min(e.Y0, e.Y1), rowTop);
  const double yb = std::min(std::max(e.Y0, e.Y1), rowTop + 1);
  if (ya >= yb) return;
  const double slope = (e.X1 - e.X0) / (e.Y1 - e.Y0);
  const double xa = e.X0 + (ya - e.Y0) * slope, xb = e.X0 + (yb - e.Y0) * slope;
  const double sign = e.Y1 > e.Y0 ? 1 : -1;
  // Split where the edge crosses the image's sides: a part outside runs along the side it is
  // beyond, so that it covers every pixel inside to its right as the edge itself does.
  double cuts[4] = {ya, 0, 0, yb};
  int n = 1;
  for (const double side : {0.0, double(FWidth)}) {
    if ((xa - side) * (xb - side) < 0) cuts[n++] = ya + (side - xa) / (xb - xa) * (yb - ya);
  }
  std::sort(cuts + 1, cuts + n);
  cuts[n] = yb;
  for (int i = 0; i < n; ++i) {
    const double y0 = cuts[i], y1 = cuts[i + 1];
    if (y1 <= y0) continue;
    const double x0 = std::clamp(xa + (y0 - ya) * (xb - xa) / (yb - ya), 0.0, double(FWidth));
    const double x1 = std::clamp(xa + (y1 - ya) * (xb - xa) / (yb - ya), 0.0, double(FWidth));
    AddSegment(x0, x1, sign * (y1 - y0));
  }
}

// A part of an edge within the row, from xa to xb (in either order), d as above.
void TAreaRasterizer::AddSegment(double xa, double xb, double d) {
  const double x0 = std::min(xa, xb), x1 = std::max(xa, xb);
  const double x0Floor = std::floor(x0);
  const int x0i = int(x0Floor);
  const int x1i = int(std::ceil(x1));
  if (x1i <= x0i + 1) {
    // Within one cell: right of the edge's mean x.
    const double mean = 0.5 * (xa + xb) - x0Floor;
    Add(x0i, d * (1 - mean));
    Add(x0i + 1, d * mean);
    return;
  }
  // Across cells: the area right of the edge grows as a ramp of slope s = 1 / (x1 - x0) of the
  // height band, a triangle in the first and the last cell it crosses.
  const double s = 1 / (x1 - x0);
  const double x0f = x0 - x0Floor;
  const double first = 0.5 * s * (1 - x0f) * (1 - x0f);
  const double x1f = x1 - x1i + 1;
  const double last = 0.5 * s * x1f * x1f;
  Add(x0i, d * first);
  if (x1i == x0i + 2) {
    Add(x0i + 1, d * (1 - first - last));
  } else {
    const double second = s * (1.5 - x0f);
    Add(x0i + 1, d * (second - first));
    for (int x = x0i + 2; x < x1i - 1; ++x) Add(x, d * s);
    const double beforeLast = second + (x1i - x0i - 3) * s;
    Add(x1i - 1, d * (1 - beforeLast - last));
  }
  Add(x1i, d * last);
}

bool TAreaRasterizer::SweepRow(int y, int& left, int& right) {
  FMinCell = FWidth + 1;
  FMaxCell = -1;
  for (const TEdge& e : FEdges) AddEdge(e, double(y));
  if (FMaxCell < 0) return false;
  // Sums the cells into coverage and clears them for the next row (the cell past the last pixel
  // only collects what lies right of the image).
  double sum = 0;
  const int last = std::min(FMaxCell, FWidth - 1);
  for (int x = FMinCell; x <= last; ++x) {
    sum += FCells[size_t(x)];
    FCells[size_t(x)] = 0;
    FCoverage[size_t(x)] = uint8_t(std::min(std::fabs(sum), 1.0) * 255 + 0.5);
  }
  FCells[size_t(FWidth)] = 0;
  if (FMinCell > last) return false;
  left = FMinCell;
  right = last + 1;
  return true;
}
