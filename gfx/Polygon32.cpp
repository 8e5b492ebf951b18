/*
 * Rotates contours in 16.16 fixed point and hands them to a coverage sweep, whose result is
 * blended into an image in one colour. A polygon's points lie either all in the inline array or
 * all in the vector. An empty vector means inline, and Points and Transform choose by that test,
 * so the two must never share a contour.
 */
#include "gfx/Polygon32.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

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

namespace {

// Converts pixels to 16.16, rounded and held to the range of TFixed.
TFixed ToFixed(float v) {
  // Scaled and clamped in double, since a coordinate far outside the image would not fit the
  // 32-bit result; 1.5 gives 98304.
  const double scaled = std::clamp(double(v) * kFixedOne, double(INT32_MIN), double(INT32_MAX));
  return TFixed(std::llround(scaled));
}

}  // namespace

TFixedPoint TAffineTransformation::Transform(TFixedPoint p) const {
  const TFloatPoint q = Transform(TFloatPoint{float(p.X) / kFixedOne, float(p.Y) / kFixedOne});
  return {ToFixed(q.X), ToFixed(q.Y)};
}

void TPolygon32::Add(TFixedPoint p) {
  if (FMore.empty() && FCount < kInlinePoints) {
    FInline[FCount++] = p;
    return;
  }
  // The ninth point takes the eight inline ones along, so the vector alone holds the contour in
  // order.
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

void TPolygon32::DrawFill(TBitmap32& bitmap, TColor32 color, TPolygonCoverage& coverage) const {
  // Fewer than three points enclose no area; returning here also leaves the caller's coverage
  // untouched.
  if (FCount < 3 || bitmap.Empty() || AlphaComponent(color) == 0) return;
  coverage.Render(Points(), bitmap.Width(), bitmap.Height(), Antialiased);
  coverage.Fill(bitmap, color);
}

void TPolygon32::DrawFill(TBitmap32& bitmap, TColor32 color) const {
  TPolygonCoverage coverage;
  DrawFill(bitmap, color, coverage);
}
