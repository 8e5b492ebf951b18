/*
 * Keeps a 32-bit image's storage, reports its changes and draws one image onto another. Drawing at
 * equal sizes clips both rectangles and then copies or blends row by row; at different sizes
 * DrawResampled does the work. The writes here end in Changed, which drops the cached alpha
 * extents, raises the version and feeds the tracker. Blending narrows each row to the source's
 * extents, so a stale cache would leave out pixels that have alpha.
 */
#include "gfx/Bitmap32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "gfx/Blend.h"
#include "gfx/Resampler.h"

void TBitmap32::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight) return;
  const size_t count = size_t(width) * size_t(height);
  // On a 32-bit target the product itself may overflow.
  if (height != 0 && size_t(width) > std::numeric_limits<size_t>::max() / sizeof(TColor32) / size_t(height))
    throw EOutOfResources("Image too large: " + std::to_string(width) + " x " + std::to_string(height));
  // The new storage is built aside and swapped in only once it exists, so a throw on the way
  // leaves pixels and size as they were.
  std::vector<TColor32> bits;
  try {
    bits = std::vector<TColor32>(count);
  } catch (const std::bad_alloc&) {
    throw EOutOfResources("Out of memory for an image of " + std::to_string(width) + " x " + std::to_string(height));
  } catch (const std::length_error&) {
    throw EOutOfResources("Image too large: " + std::to_string(width) + " x " + std::to_string(height));
  }
  FBits.swap(bits);
  FWidth = width;
  FHeight = height;
  Changed(BoundsRect());
}

TColor32 TBitmap32::PixelOrOuter(int x, int y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return OuterColor;
  return Pixel(x, y);
}

void TBitmap32::Clear(TColor32 c) {
  std::fill(FBits.begin(), FBits.end(), c);
  Changed(BoundsRect());
}

void TBitmap32::Changed(const TRect& r) {
  // Touch comes before the tracker test, so the version moves on and the extents lapse even with
  // no tracker or no row inside the image.
  Touch();
  if (FTracker)
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, FHeight); ++y) Changed(y, r.Left, r.Right);
}

const std::vector<TBitmap32::TExtent>& TBitmap32::AlphaExtents() const {
  if (FAlphaExtentsValid) return FAlphaExtents;
  FAlphaExtents.resize(size_t(FHeight));
  for (int y = 0; y < FHeight; ++y) {
    const TColor32* line = ScanLine(y);
    // Alphas 0, 0, 9, 0 give [2, 3). In a row without alpha, left runs up to FWidth and the second
    // loop stops at once, leaving an empty extent.
    int left = 0, right = FWidth;
    while (left < right && AlphaComponent(line[left]) == 0) ++left;
    while (right > left && AlphaComponent(line[right - 1]) == 0) --right;
    FAlphaExtents[size_t(y)] = {left, right};
  }
  FAlphaExtentsValid = true;
  return FAlphaExtents;
}

void TBitmap32::Assign(const TBitmap32& source) {
  AssignPixels(source);
  AssignSettings(source);
}

void TBitmap32::AssignPixels(const TBitmap32& source) {
  if (&source == this) return;
  if (source.FWidth == FWidth && source.FHeight == FHeight) {
    // Equal sizes mean equal pixel counts, so the pixels fit the storage already there.
    std::copy(source.FBits.begin(), source.FBits.end(), FBits.begin());
  } else {
    FBits = source.FBits;
    FWidth = source.FWidth;
    FHeight = source.FHeight;
  }
  Changed(BoundsRect());
}

void TBitmap32::AssignSettings(const TBitmap32& source) {
  if (&source == this) return;
  DrawMode = source.DrawMode;
  CombineMode = source.CombineMode;
  MasterAlpha = source.MasterAlpha;
  OuterColor = source.OuterColor;
  Resampler = source.Resampler;
  Font = source.Font;
}

void TBitmap32::Draw(const TRect& dstRect, const TRect& srcRect, const TBitmap32& source) {
  const auto empty = [](const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; };
  if (empty(dstRect) || empty(srcRect)) return;
  if (source.Empty() || Empty()) return;
  if (&source == this) {
    // Reading and writing the same pixels: draw from a copy.
    TBitmap32 copy;
    // Assign rather than AssignPixels, because the draw mode, master alpha and resampler are read
    // from the source passed in.
    copy.Assign(source);
    Draw(dstRect, srcRect, copy);
    return;
  }
  const auto width = [](const TRect& r) { return int64_t(r.Right) - r.Left; };
  const auto height = [](const TRect& r) { return int64_t(r.Bottom) - r.Top; };
  if (width(dstRect) != width(srcRect) || height(dstRect) != height(srcRect)) {
    DrawResampled(*this, dstRect, source, srcRect);
    Changed(dstRect);
    return;
  }
  // Equal sizes: pixel (x, y) of dstRect takes pixel (x - dx, y - dy) of source. Clip to dstRect
  // and this image, and to srcRect and source, both seen in destination coordinates (in 64 bits,
  // so that no rectangle can overflow).
  const int64_t dx = int64_t(dstRect.Left) - srcRect.Left, dy = int64_t(dstRect.Top) - srcRect.Top;
  // With dstRect.Left = -5 and srcRect.Left = 10, dx is -15 and left becomes max(-5, 0, -5) = 0,
  // which reads source column 0 - dx = 15.
  const int64_t left64 = std::max<int64_t>({dstRect.Left, 0, std::max(srcRect.Left, 0) + dx});
  const int64_t top64 = std::max<int64_t>({dstRect.Top, 0, std::max(srcRect.Top, 0) + dy});
  const int64_t right64 = std::min<int64_t>({dstRect.Right, FWidth, std::min(srcRect.Right, source.FWidth) + dx});
  const int64_t bottom64 = std::min<int64_t>({dstRect.Bottom, FHeight, std::min(srcRect.Bottom, source.FHeight) + dy});
  if (left64 >= right64 || top64 >= bottom64) return;
  // The clipped bounds lie within this image, so they fit an int again.
  const int left = int(left64), top = int(top64), right = int(right64), bottom = int(bottom64);
  // Blending skips what lies outside each source row's pixels with alpha; copying does not.
  const std::vector<TExtent>* extents = source.DrawMode == dmBlend ? &source.AlphaExtents() : nullptr;
  if (source.DrawMode == dmBlend && source.MasterAlpha == 0) return;
  for (int y = top; y < bottom; ++y) {
    int l = left, r = right;
    if (extents) {
      const TExtent& e = (*extents)[size_t(y - dy)];
      // Extents count source columns; adding dx turns them into destination columns, as for the
      // clip above.
      l = int(std::max<int64_t>(l, e.Left + dx));
      r = int(std::min<int64_t>(r, e.Right + dx));
      if (l >= r) continue;
    }
    TColor32* d = FBits.data() + size_t(y) * size_t(FWidth) + l;
    // source is const, so this is the reading ScanLine, which leaves the extents cached above
    // valid.
    const TColor32* s = source.ScanLine(y - dy) + (l - dx);
    if (source.DrawMode == dmOpaque)
      std::memcpy(d, s, size_t(r - l) * sizeof(TColor32));
    else if (source.MasterAlpha == 255)
      BlendRow(d, s, r - l);
    else
      BlendRowMaster(d, s, r - l, source.MasterAlpha);
    Changed(y, l, r);
  }
}

void TBitmap32::DrawTo(TBitmap32& dst, int x, int y) const {
  // A corner so far right or down that the far edge overflows lies outside every image.
  if (int64_t(x) + FWidth > INT32_MAX || int64_t(y) + FHeight > INT32_MAX) return;
  // Both rectangles have this image's size, so the draw copies or blends and does not resample.
  dst.Draw({x, y, x + FWidth, y + FHeight}, BoundsRect(), *this);
}
