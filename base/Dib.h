#pragma once
// TBitmap: a 32-bit device-independent bitmap with its own memory device context, the frame that
// the layered window pushes and the scratch image of GDI text.
#include <windows.h>

#include <cstdint>

#include "base/Handles.h"

// Rows run from the top down, one uint32_t per pixel (0xAARRGGBB: bytes blue, green, red, alpha
// in memory). The bitmap is always selected into its device context, so GDI can draw on it and
// read from it. A bitmap of width or height 0 has no pixels.
class TBitmap {
 public:
  TBitmap();
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // A change of size makes new pixels, all zero; the same size keeps them.
  void SetWidth(int value) { SetSize(value, FHeight); }
  void SetHeight(int value) { SetSize(FWidth, value); }
  void SetSize(int width, int height);
  bool Empty() const { return FBits == nullptr; }

  // The memory device context that holds the bitmap.
  HDC CanvasHandle() const { return FDC.Get(); }
  HBITMAP Handle() const { return FBitmap.Get(); }

  // Pixel access; GDI drawing still pending is finished first. nullptr while empty.
  uint32_t* Bits();
  uint32_t* ScanLine(int y) {
    uint32_t* bits = Bits();
    return bits ? bits + ptrdiff_t(y) * FWidth : nullptr;
  }

 private:
  TMemoryDC FDC;
  TBitmapHandle FBitmap;
  HGDIOBJ FOldBitmap = nullptr;  // the context's own bitmap, selected back before ours is deleted
  uint32_t* FBits = nullptr;
  int FWidth = 0;
  int FHeight = 0;
};
