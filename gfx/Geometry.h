#pragma once
// Points and rectangles count whole pixels, x to the right and y down, or 16.16 fixed point.
#include <cstdint>

struct TPoint {
  int X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int Width = 0, Height = 0;
  bool operator==(const TSize&) const = default;
};

// Left and Top inside, Right and Bottom just outside.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

struct TFloatPoint {
  float X = 0, Y = 0;
};

// 16.16 fixed point, its scale named once: a TFixed holds a coordinate times kFixedOne, whole
// pixels above the kFixedShift bits of fraction that kFixedMask keeps.
using TFixed = int32_t;
constexpr int kFixedShift = 16;
constexpr TFixed kFixedOne = TFixed(1) << kFixedShift;
constexpr TFixed kFixedMask = kFixedOne - 1;

struct TFixedPoint {
  TFixed X = 0, Y = 0;
  bool operator==(const TFixedPoint&) const = default;
};

constexpr TFixedPoint FixedPoint(int x, int y) { return {TFixed(x) * kFixedOne, TFixed(y) * kFixedOne}; }
