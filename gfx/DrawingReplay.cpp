#include "gfx/DrawingReplay.h"

#include <algorithm>
#include <climits>
#include <cstring>

bool TDrawingReplay::Replay(TBitmap32& a, TBitmap32& b) {
  FReplayed = false;
  TBitmap32* images[2] = {&a, &b};
  for (TBitmap32* image : images)
    if (!FValid || image->Width() != FWidth || image->Height() != FHeight) return false;
  const int w = FBox.Width();
  // Read through const images: reading is not a change. Rows are compared as bytes, which for
  // pixels is equality, at the speed of memcmp rather than of a loop over the pixels.
  for (int i = 0; i < 2; ++i) {
    const TBitmap32& image = *images[i];
    for (int y = FBox.Top; y < FBox.Bottom; ++y)
      if (std::memcmp(FLayers[i].Before.data() + ptrdiff_t(y - FBox.Top) * w, image.ScanLine(y) + FBox.Left,
                      size_t(w) * sizeof(TColor32)) != 0)
        return false;
  }
  for (int i = 0; i < 2; ++i)
    for (int y = FBox.Top; y < FBox.Bottom; ++y) {
      std::copy_n(FLayers[i].After.begin() + ptrdiff_t(y - FBox.Top) * w, w, images[i]->ScanLine(y) + FBox.Left);
      images[i]->Changed(y, FBox.Left, FBox.Right);
    }
  FReplayed = true;
  return true;
}

void TDrawingReplay::Begin(const TBitmap32& a, const TBitmap32& b) {
  FValid = false;
  const TBitmap32* images[2] = {&a, &b};
  for (int i = 0; i < 2; ++i)
    FLayers[i].Whole.assign(images[i]->Bits(),
                            images[i]->Bits() + size_t(images[i]->Width()) * size_t(images[i]->Height()));
  FWidth = a.Width();
  FHeight = a.Height();
}

void TDrawingReplay::End(const TBitmap32& a, const TBitmap32& b) {
  const TBitmap32* images[2] = {&a, &b};
  // Kept only for two images of one size that the drawing left at that size.
  for (int i = 0; i < 2; ++i)
    if (images[i]->Width() != FWidth || images[i]->Height() != FHeight ||
        FLayers[i].Whole.size() != size_t(FWidth) * size_t(FHeight))
      return;
  // Inverted bounds, so the first changed row sets all four sides. One box serves both images:
  // columns 3 to 5 of row 2 on one and 8 to 9 of row 4 on the other give {3, 2, 10, 5}, 7 by 3
  // pixels.
  TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int i = 0; i < 2; ++i)
    for (int y = 0; y < FHeight; ++y) {
      const TColor32* before = FLayers[i].Whole.data() + size_t(y) * size_t(FWidth);
      const TColor32* after = images[i]->ScanLine(y);
      int left = 0, right = FWidth;
      while (left < right && before[left] == after[left]) ++left;
      while (right > left && before[right - 1] == after[right - 1]) --right;
      if (left == right) continue;
      box = {std::min(box.Left, left), std::min(box.Top, y), std::max(box.Right, right), std::max(box.Bottom, y + 1)};
    }
  if (box.Left > box.Right) box = {};  // nothing changed: an empty box, replayed as nothing
  FBox = box;
  const int w = box.Width();
  for (int i = 0; i < 2; ++i) {
    TLayer& layer = FLayers[i];
    layer.Before.resize(size_t(w) * size_t(box.Height()));
    layer.After.resize(layer.Before.size());
    for (int y = box.Top; y < box.Bottom; ++y) {
      const size_t row = size_t(y - box.Top) * size_t(w);
      std::copy_n(layer.Whole.data() + size_t(y) * size_t(FWidth) + size_t(box.Left), w, layer.Before.data() + row);
      std::copy_n(images[i]->ScanLine(y) + box.Left, w, layer.After.data() + row);
    }
  }
  FValid = true;
}
