#pragma once
// Makes a finished frame ready for a window system that takes premultiplied pixels and knows no
// whole-window alpha (X11 with a compositing manager): each channel is scaled by the whole-window
// alpha, as a layered window's constant alpha scales it, and the runs of pixels that are not wholly
// transparent make the visible shape where nothing composes the window, each row's outline (from its
// first such pixel to its last: the whole face, the dial's transparent interior too) the input shape.
// The window's
// image is in the window system's words (uint32_t), not TColor32. Both passes work on a rectangle,
// so that a frame changed in one part costs that part: TWindowImage keeps the window's image from
// frame to frame and takes each frame only where it changed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/ChangedSpans.h"
#include "gfx/Color32.h"
#include "gfx/Geometry.h"

// The channel c scaled by the whole-window alpha k: round(c * k / 255). (c * k / 255 is never
// halfway between two whole numbers, 255 being odd.)
constexpr uint32_t ScaleChannel(uint32_t c, uint32_t k) { return (c * k + 127) / 255; }

// All four channels at once, two to a multiply in 16-bit fields, without a division: for
// t = c * k + 128, (t + t div 256) div 256 = round(c * k / 255) for every c and k of 0..255, and
// no field reaches 65536.
constexpr uint32_t ScalePixel(uint32_t p, uint32_t k) {
  uint32_t even = (p & 0x00FF00FF) * k + 0x00800080;
  uint32_t odd = (p >> 8 & 0x00FF00FF) * k + 0x00800080;
  even = (even + (even >> 8 & 0x00FF00FF)) >> 8 & 0x00FF00FF;
  odd = (odd + (odd >> 8 & 0x00FF00FF)) & 0xFF00FF00;
  return even | odd;
}

// Copies the pixels of `area` (within the frame) from the frame, `width` pixels a row, to the same
// place of dest, whose rows are destStride bytes apart, each scaled by the whole-window alpha k.
void ScaleByWindowAlpha(const TColor32* frame, int width, TRect area, uint32_t k, uint8_t* dest, size_t destStride);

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
  // Takes row y of such an image where only its pixels from left to right (just outside) may have
  // changed since the row was last taken, reading no pixel outside them; true when its runs changed.
  // With `gained` and `lost`, the row's pieces that are no longer transparent, and those that have
  // become so, are appended to them as rectangles one pixel high, from left to right.
  bool Update(const uint8_t* pixels, size_t stride, int width, int y, int left, int right,
              std::vector<TRect>* gained = nullptr, std::vector<TRect>* lost = nullptr);
  const std::vector<TRun>& Row(int y) const { return FRows.at(size_t(y)); }
  // Row y from the left of its first run to the right of its last; {0, 0} for a row without runs.
  TRun Outline(int y) const;
  // Every run as a rectangle one pixel high, row by row from the top.
  std::vector<TRect> Rectangles() const;
  // Each row's outline as a rectangle one pixel high, row by row from the top (none for a row
  // without runs).
  std::vector<TRect> OutlineRectangles() const;

 private:
  std::vector<std::vector<TRun>> FRows;
  std::vector<TRun> FScratch;
};

// The window's image: the frame scaled by the whole-window alpha, premultiplied, with its opaque runs.
class TWindowImage {
 public:
  struct TUpdate {
    // What changed in the image, as the parts to send to the window: the rows' spans, a run of
    // rows in one rectangle where that costs at most twice their pixels.
    std::vector<TRect> Areas;
    bool Whole = false;           // the whole image is new (the first frame, another size)
    bool ShapeChanged = false;    // opaque runs changed: the visible shape is to be cut anew
    bool OutlineChanged = false;  // a row's outline changed: the input shape is to be sent again
    // How: the pieces of rows no longer transparent, and those become transparent, each one pixel
    // high, row by row from the top and from left to right (none for a whole image).
    std::vector<TRect> Gained, Lost;
  };

  // Takes a frame of width x height pixels that differs from the last one taken only within the
  // spans of `changed`, at the whole-window alpha k. A frame of another size is taken whole. The
  // update holds until the next call.
  const TUpdate& Take(const TColor32* frame, int width, int height, const TChangedSpans& changed, uint32_t k);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  size_t Stride() const { return size_t(FWidth) * sizeof(uint32_t); }
  uint8_t* Bits() { return reinterpret_cast<uint8_t*>(FPixels.data()); }
  const TOpaqueRuns& Opaque() const { return FOpaque; }
  // How many pixels were scaled and converted since the image was made.
  uint64_t PixelsConverted() const { return FPixelsConverted; }

 private:
  std::vector<uint32_t> FPixels;
  int FWidth = 0, FHeight = 0;
  TOpaqueRuns FOpaque;
  uint64_t FPixelsConverted = 0;
  TUpdate FUpdate;
};
