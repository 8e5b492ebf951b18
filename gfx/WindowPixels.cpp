#include "gfx/WindowPixels.h"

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
    int runStart = -1;
    for (int x = 0; x <= width; ++x) {
      const bool opaque = x < width && (row[x] >> 24) != 0;
      if (opaque && runStart < 0) runStart = x;
      if (!opaque && runStart >= 0) {
        FScratch.push_back({runStart, x});
        runStart = -1;
      }
    }
    std::vector<TRun>& kept = FRows.at(size_t(y));
    if (kept != FScratch) {
      std::swap(kept, FScratch);
      changed = true;
    }
  }
  return changed;
}

std::vector<TRect> TOpaqueRuns::Rectangles() const {
  std::vector<TRect> rects;
  for (size_t y = 0; y < FRows.size(); ++y)
    for (const TRun& run : FRows[y]) rects.push_back({run.Left, int(y), run.Right, int(y) + 1});
  return rects;
}
