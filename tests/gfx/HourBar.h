#pragma once
// The clock's hour bar as its drawing builds it: an antialiased polygon with the corners
// (102, 108), (94, 108), (94, 45), (102, 45), turned about the dial's centre (98, 98).
#include "gfx/Polygon32.h"

inline TPolygon32 HourBar(float angle) {
  TPolygon32 bar;
  bar.Antialiased = true;
  for (TFixedPoint p : {FixedPoint(102, 108), FixedPoint(94, 108), FixedPoint(94, 45), FixedPoint(102, 45)}) bar.Add(p);
  TAffineTransformation t;
  t.Rotate(98, 98, angle);
  bar.Transform(t);
  return bar;
}
