/*
 * Keeps one DIB section selected into a memory device context, so that GDI and direct pixel writes
 * reach the same memory. SetSize swaps the section, and the destructor deselects it before the
 * members delete it.
 */
#include "base/Dib.h"

#include <algorithm>
#include <utility>

#include "base/OSError.h"

TBitmap::TBitmap() : FDC(CreateCompatibleDC(nullptr)) {
  if (!FDC) RaiseLastOSError();
}

TBitmap::~TBitmap() {
  if (FOldBitmap) SelectObject(FDC.Get(), FOldBitmap);
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight) return;
  // The new bitmap is complete before the old one is touched: a failure leaves size and pixels as
  // they were.
  TBitmapHandle bitmap;
  uint32_t* bits = nullptr;
  if (width > 0 && height > 0) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!bitmap) RaiseLastOSError();
    bits = static_cast<uint32_t*>(pixels);
  }
  // GDI does not delete a selected bitmap, so the old one leaves the context before the move below
  // deletes it.
  if (FOldBitmap) SelectObject(FDC.Get(), std::exchange(FOldBitmap, nullptr));
  if (bitmap) FOldBitmap = SelectObject(FDC.Get(), bitmap.Get());
  FBitmap = std::move(bitmap);
  FBits = bits;
  FWidth = width;
  FHeight = height;
}

uint32_t* TBitmap::Bits() {
  if (FBits) GdiFlush();
  return FBits;
}
