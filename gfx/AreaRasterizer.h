#pragma once
// The exact coverage of a closed polygon, row by row: each pixel gets the area of itself that the
// polygon covers (non-zero winding), 0..255, by the signed-area accumulation of font and vector
// rasterisers (AreaRasterizer.cpp). TPolygonRasterizer's interface, a fraction of sampling's work.
//
//   1. Begin with the polygon and the image's size.
//   2. SweepRow for each row of [FirstRow, EndRow); Coverage() holds the row until the next call.
//
// The buffers are kept between polygons; once they have grown to the image's width and the
// polygon's edge count, sweeping allocates nothing.
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/Geometry.h"

class TAreaRasterizer {
 public:
  void Begin(std::span<const TFixedPoint> points, int width, int height);

  int FirstRow() const { return FFirstRow; }
  int EndRow() const { return FEndRow; }

  // Computes the coverage of row y. Returns false when the row has none; otherwise left and right
  // bound the pixels [left, right) that may have some, and Coverage()[x] holds each one's.
  bool SweepRow(int y, int& left, int& right);
  const uint8_t* Coverage() const { return FCoverage.data(); }

 private:
  struct TEdge {
    double X0, Y0, X1, Y1;  // in pixels, as given (Y0 != Y1)
  };

  // Adds the part of the edge within row y, whose top is rowTop, to the cells.
  void AddEdge(const TEdge& e, double rowTop);
  void AddSegment(double xa, double xb, double d);
  void Add(int x, double area);

  int FWidth = 0, FHeight = 0;
  int FFirstRow = 0, FEndRow = 0;
  std::vector<TEdge> FEdges;
  std::vector<double> FCells;  // per pixel and one past the last: the signed areas added there
  std::vector<uint8_t> FCoverage;
  int FMinCell = 0, FMaxCell = -1;
};
