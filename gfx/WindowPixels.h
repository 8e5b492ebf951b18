#pragma once
// A finished frame made ready for a window system that takes premultiplied pixels and knows no
// constant alpha of the whole window (X11 with a compositing manager): each channel of each pixel
// scaled by the whole-window alpha, as a layered window's constant alpha scales it, and the runs of
// pixels that are not wholly transparent, which make the window's input shape (a layered window is
// hit-tested the same way).
//
// Both passes work on a rectangle of the frame, so that a frame that changed in one part costs
// that part.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/Geometry.h"

// The channel c scaled by the whole-window alpha k: round(c * k / 255). (c * k / 255 is never
// halfway between two whole numbers, 255 being odd.)
constexpr uint32_t ScaleChannel(uint32_t c, uint32_t k) { return (c * k + 127) / 255; }

constexpr uint32_t ScalePixel(uint32_t p, uint32_t k) {
  return ScaleChannel(p >> 24, k) << 24 | ScaleChannel(p >> 16 & 0xFF, k) << 16 | ScaleChannel(p >> 8 & 0xFF, k) << 8 |
         ScaleChannel(p & 0xFF, k);
}

// Copies the pixels of `area` (within the frame) from the frame, `width` pixels a row, to the same
// place of dest, whose rows are destStride bytes apart, each scaled by the whole-window alpha k.
void ScaleByWindowAlpha(const uint32_t* frame, int width, TRect area, uint32_t k, uint8_t* dest, size_t destStride);

// The rows of an image as runs of pixels whose alpha is not 0, kept from frame to frame.
class TOpaqueRuns {
 public:
  struct TRun {
    int Left, Right;  // Right just outside
    bool operator==(const TRun&) const = default;
  };

  // Starts over at a new height: every row without runs.
  void Reset(int height);
  int Height() const { return int(FRows.size()); }
  // Takes the rows from top to bottom (just outside) of an image whose rows are stride bytes apart
  // and `width` pixels wide; true when any of their runs changed.
  bool Update(const uint8_t* pixels, size_t stride, int width, int top, int bottom);
  const std::vector<TRun>& Row(int y) const { return FRows.at(size_t(y)); }
  // Every run as a rectangle one pixel high, row by row from the top.
  std::vector<TRect> Rectangles() const;

 private:
  std::vector<std::vector<TRun>> FRows;
  std::vector<TRun> FScratch;
};
