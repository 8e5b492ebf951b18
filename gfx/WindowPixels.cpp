#include "gfx/WindowPixels.h"

#include <algorithm>
#include <cstring>
#include <utility>

void ScaleByWindowAlpha(const uint32_t* frame, int width, TRect area, uint32_t k, uint8_t* dest, size_t destStride) {
  for (int y = area.Top; y < area.Bottom; ++y) {
    const uint32_t* in = frame + size_t(y) * size_t(width);
    auto out = reinterpret_cast<uint32_t*>(dest + size_t(y) * destStride);
    if (k == 255) {
      std::memcpy(out + area.Left, in + area.Left, size_t(area.Width()) * sizeof(uint32_t));
      continue;
    }
    for (int x = area.Left; x < area.Right; ++x) out[x] = ScalePixel(in[x], k);
  }
}

void TOpaqueRuns::Reset(int height) { FRows.assign(size_t(height), {}); }

bool TOpaqueRuns::Update(const uint8_t* pixels, size_t stride, int width, int top, int bottom) {
  bool changed = false;
  for (int y = top; y < bottom; ++y) {
    auto row = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride);
    FScratch.clear();
    // From one change of transparency to the next: past the transparent pixels, then past the
    // others.
    for (int x = 0; x < width;) {
      while (x < width && row[x] < 0x01000000) ++x;
      const int start = x;
      while (x < width && row[x] >= 0x01000000) ++x;
      if (x > start) FScratch.push_back({start, x});
    }
    std::vector<TRun>& kept = FRows.at(size_t(y));
    if (kept != FScratch) {
      std::swap(kept, FScratch);
      changed = true;
    }
  }
  return changed;
}

TWindowImage::TUpdate TWindowImage::Take(const uint32_t* frame, int width, int height, TRect changed, uint32_t k) {
  if (width != FWidth || height != FHeight) {
    FWidth = width;
    FHeight = height;
    FPixels.assign(size_t(width) * size_t(height), 0);
    FOpaque.Reset(height);
    changed = {0, 0, width, height};
  }
  changed = {std::max(changed.Left, 0), std::max(changed.Top, 0), std::min(changed.Right, width),
             std::min(changed.Bottom, height)};
  if (changed.Width() <= 0 || changed.Height() <= 0) return {{}, false};
  ScaleByWindowAlpha(frame, width, changed, k, Bits(), Stride());
  FPixelsConverted += uint64_t(changed.Width()) * uint64_t(changed.Height());
  const bool shapeChanged = FOpaque.Update(Bits(), Stride(), width, changed.Top, changed.Bottom);
  return {changed, shapeChanged};
}

std::vector<TRect> TOpaqueRuns::Rectangles() const {
  std::vector<TRect> rects;
  for (size_t y = 0; y < FRows.size(); ++y)
    for (const TRun& run : FRows[y]) rects.push_back({run.Left, int(y), run.Right, int(y) + 1});
  return rects;
}
