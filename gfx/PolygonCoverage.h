#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/AreaRasterizer.h"
#include "gfx/Bitmap32.h"
#include "gfx/Geometry.h"
#include "gfx/PolygonRasterizer.h"

// Holds the coverage of one filled polygon in storage the caller keeps, so that a polygon swept once
// fills any number of images of its size, each in a colour of its own (the clock keeps one a hand).
//
//   1. Render the polygon for an image size (nothing is swept when it holds that sweep already).
//   2. Fill images of that size.
class TPolygonCoverage {
 public:
  // Sweeps the closed contour (16.16 fixed point) over a width x height image: each pixel's exact
  // covered area when antialiased (TAreaRasterizer), else the pixels whose centres lie inside
  // (TPolygonRasterizer), unless it holds that sweep (same points, size and way) already. Storage
  // grows to hold any polygon on the largest image swept for, so that later sweeps allocate nothing.
  void Render(std::span<const TFixedPoint> points, int width, int height, bool antialiased);

  // Blends color into bitmap by its alpha times each pixel's coverage; the pixels with none stay.
  // The bitmap must have the size the coverage was swept for (asserted).
  void Fill(TBitmap32& bitmap, TColor32 color) const;
  // The same on two images at once, each with its colour (a frame's colour and alpha layers): each
  // row's coverage is read once for both.
  void Fill(TBitmap32& first, TColor32 firstColor, TBitmap32& second, TColor32 secondColor) const;

 private:
  bool Holds(std::span<const TFixedPoint> points, int width, int height, bool antialiased) const;
  template <class TRasterizer>
  void Sweep(TRasterizer& rasterizer);
  void Reserve(int width, int height);

  struct TRow {
    int Y, Left, Right;
    size_t Offset;  // of the coverage of pixel Left in FValues
  };

  TAreaRasterizer FArea;
  TPolygonRasterizer FCentres;
  bool FValid = false;
  std::vector<TFixedPoint> FPoints;
  int FWidth = 0, FHeight = 0;
  bool FAntialiased = false;
  int FReservedWidth = 0, FReservedHeight = 0;
  std::vector<TRow> FRows;       // the rows with coverage, top down
  std::vector<uint8_t> FValues;  // 0..255 per pixel of those rows, row after row
};
