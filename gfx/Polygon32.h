#pragma once
// Filled polygons and the rotation that turns them.
#include <vector>

#include "Bitmap32.h"

// Rotation about a centre in single precision; a positive angle turns counter-clockwise on screen.
class TAffineTransformation {
 public:
  // Degrees. A point (x, y) goes to (cx + c (x - cx) + s (y - cy), cy - s (x - cx) + c (y - cy)).
  void Rotate(float cx, float cy, float alpha);
  TFloatPoint Transform(TFloatPoint p) const;
  TFixedPoint Transform(TFixedPoint p) const;

 private:
  float FCx = 0, FCy = 0, FCos = 1, FSin = 0;
};

// One closed contour, filled by the even-odd rule. Antialiased polygons take each pixel's coverage
// from 8 x 8 sub-samples.
class TPolygon32 {
 public:
  bool Antialiased = false;

  void Add(TFixedPoint p) { FPoints.push_back(p); }
  void Clear() { FPoints.clear(); }
  const std::vector<TFixedPoint>& Points() const { return FPoints; }
  void Transform(const TAffineTransformation& t);
  // Fills the polygon with color, blended by its alpha times the coverage; no outline; clipped.
  void DrawFill(TBitmap32& bitmap, TColor32 color) const;

 private:
  std::vector<TFixedPoint> FPoints;
};
