#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/PolygonCoverage.h"

// Rotation about a centre in single precision; a positive angle turns counter-clockwise on screen.
class TAffineTransformation {
 public:
  // Degrees. A point (x, y) goes to (cx + c (x - cx) + s (y - cy), cy - s (x - cx) + c (y - cy)).
  void Rotate(float cx, float cy, float alpha);
  TFloatPoint Transform(TFloatPoint p) const;
  // The same in 16.16 fixed point, the result rounded to the nearest 1 / kFixedOne.
  TFixedPoint Transform(TFixedPoint p) const;

 private:
  float FCx = 0, FCy = 0, FCos = 1, FSin = 0;
};

// A closed contour. An antialiased polygon takes each pixel's covered area as its coverage (by the
// non-zero rule, which for a contour that does not cross itself is the even-odd one); any other
// fills the pixels whose centres lie inside, by the even-odd rule.
class TPolygon32 {
 public:
  bool Antialiased = false;

  void Add(TFixedPoint p);
  void Clear();
  std::span<const TFixedPoint> Points() const;
  void Transform(const TAffineTransformation& t);
  // Fills the polygon with color, blended by its alpha times the coverage; no outline; clipped.
  // The coverage is swept into the caller's coverage, unless that holds this polygon's already on
  // an image of this size: a polygon filled on several images, or again and again, is swept once.
  void DrawFill(TBitmap32& bitmap, TColor32 color, TPolygonCoverage& coverage) const;
  // The same with a coverage of its own, swept for this fill alone (its storage is allocated).
  void DrawFill(TBitmap32& bitmap, TColor32 color) const;

  // Small polygons (a hand's bar has four corners) keep their points inline, so building one
  // allocates nothing; larger ones move all their points to FMore.
  static constexpr size_t kInlinePoints = 8;

 private:
  std::array<TFixedPoint, kInlinePoints> FInline{};
  std::vector<TFixedPoint> FMore;
  size_t FCount = 0;
};
