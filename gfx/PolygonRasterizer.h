#pragma once
// Coverage of a closed polygon, pixel row by pixel row, by the even-odd rule: each pixel counts
// the sub-samples (a square grid of n x n at the sub-pixel centres, n a power of two up to
// kMaxSubSamples) that lie inside the polygon, and the count 0..n*n is scaled to 0..255. Coverage
// only: blending it into pixels is the caller's business, so each can be tested alone.
//
// The rasteriser keeps its buffers between polygons; once they have grown to the image's width
// and the polygon's edge count, sweeping allocates nothing.
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/Geometry.h"

class TPolygonRasterizer {
 public:
  // NOTE: at most 2^4 = 16 sub-samples a side (256 a pixel), so that the crossings' count of each
  // sample row of a pixel row lives in a fixed array.
  static constexpr int kMaxSubSampleShift = 4;
  static constexpr int kMaxSubSamples = 1 << kMaxSubSampleShift;

  // Takes the closed contour through points (16.16 fixed point), to be swept over an image of
  // width x height pixels with subSamples x subSamples samples per pixel (1, 2, 4, 8 or 16; other
  // counts round down to one of these).
  void Begin(std::span<const TFixedPoint> points, int width, int height, int subSamples);

  // The rows [FirstRow, EndRow) that the polygon may touch, clipped to the image.
  int FirstRow() const { return FFirstRow; }
  int EndRow() const { return FEndRow; }

  // Computes the coverage of row y. Returns false when the row has none; otherwise left and right
  // bound the pixels [left, right) that may have some, and Coverage()[x] holds each one's.
  bool SweepRow(int y, int& left, int& right);
  const uint8_t* Coverage() const { return FCoverage.data(); }

 private:
  struct TEdge {
    int64_t X0, Y0, Y1;  // Y0 < Y1, the x of (Y0) and the span of rows it crosses
    double Slope;        // dx / dy
  };

  void AddSpan(int64_t x0, int64_t x1);

  int FWidth = 0, FHeight = 0, FShift = 0, FSub = 1;  // FSub = 1 << FShift
  int FFirstRow = 0, FEndRow = 0;
  std::vector<TEdge> FEdges;
  std::vector<int64_t> FCrossings;  // per sample row of the current pixel row: up to one per edge
  int FCrossingCount[kMaxSubSamples] = {};
  std::vector<int32_t> FCells;  // per pixel: samples of partly covered runs
  std::vector<int32_t> FRuns;   // per pixel: running difference of fully covered pixels
  std::vector<uint8_t> FCoverage;
  int FMinPixel = 0, FMaxPixel = -1;
};
