#pragma once
// The pixels of a closed polygon, row by row, by the even-odd rule: a pixel is covered (255) when
// its centre lies inside, else not (0); antialiased fills take each pixel's covered area instead
// (gfx/AreaRasterizer.h). Coverage only: blending is the caller's, so each can be tested alone.
//
// A centre on an edge is inside on the polygon's left and top edges and outside on its right and
// bottom ones, so that two polygons sharing an edge cover each pixel on it once. The buffers are
// kept between polygons; once grown to the image's width and the edge count, sweeping allocates
// nothing.
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/Geometry.h"

class TPolygonRasterizer {
 public:
  // Takes the closed contour through points (16.16 fixed point), to be swept over an image of
  // width x height pixels.
  void Begin(std::span<const TFixedPoint> points, int width, int height);

  // The rows [FirstRow, EndRow) that the polygon may touch, clipped to the image.
  int FirstRow() const { return FFirstRow; }
  int EndRow() const { return FEndRow; }

  // Computes the coverage of row y. Returns false when the row has none; otherwise left and right
  // bound the pixels [left, right) that may have some, and Coverage()[x] holds each one's. The
  // coverage stays valid until the next SweepRow or Begin.
  bool SweepRow(int y, int& left, int& right);
  const uint8_t* Coverage() const { return FCoverage.data(); }

 private:
  struct TEdge {
    int64_t X0, Y0, Y1;  // Y0 < Y1, the x of (Y0) and the span of rows it crosses
    double Slope;        // dx / dy
  };

  void AddSpan(int64_t x0, int64_t x1);
  // Zeroes the pixels the last row covered and starts an empty row.
  void ClearRow();

  int FWidth = 0, FHeight = 0;
  int FFirstRow = 0, FEndRow = 0;
  std::vector<TEdge> FEdges;
  std::vector<int64_t> FCrossings;  // of the current row's centre line: up to one per edge
  std::vector<uint8_t> FCoverage;   // 255 or 0 per pixel; 0 outside [FMinPixel, FMaxPixel]
  int FMinPixel = 0, FMaxPixel = -1;
};
