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
  for (int y = top; y < bottom; ++y)
    if (Update(pixels, stride, width, y, 0, width)) changed = true;
  return changed;
}

bool TOpaqueRuns::Update(const uint8_t* pixels, size_t stride, int width, int y, int left, int right) {
  left = std::max(left, 0);
  right = std::min(right, width);
  auto row = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride);
  std::vector<TRun>& kept = FRows.at(size_t(y));
  FScratch.clear();
  // Appends the run [l, r), joined to the last one where they touch.
  const auto add = [this](int l, int r) {
    if (l >= r) return;
    if (!FScratch.empty() && FScratch.back().Right == l)
      FScratch.back().Right = r;
    else
      FScratch.push_back({l, r});
  };
  // Outside the span the pixels are as they were, and so are the kept runs, cut at its edges.
  for (const TRun& run : kept) add(run.Left, std::min(run.Right, left));
  // Within it, from one change of transparency to the next: past the transparent pixels, then
  // past the others.
  for (int x = left; x < right;) {
    while (x < right && row[x] < 0x01000000) ++x;
    const int start = x;
    while (x < right && row[x] >= 0x01000000) ++x;
    add(start, x);
  }
  for (const TRun& run : kept) add(std::max(run.Left, right), run.Right);
  if (kept == FScratch) return false;
  std::swap(kept, FScratch);
  return true;
}

const TWindowImage::TUpdate& TWindowImage::Take(const uint32_t* frame, int width, int height,
                                                const TChangedSpans& changed, uint32_t k) {
  FUpdate.Areas.clear();
  FUpdate.ShapeChanged = false;
  if (width != FWidth || height != FHeight) {
    FWidth = width;
    FHeight = height;
    FPixels.assign(size_t(width) * size_t(height), 0);
    FOpaque.Reset(height);
    const TRect whole{0, 0, width, height};
    ScaleByWindowAlpha(frame, width, whole, k, Bits(), Stride());
    FPixelsConverted += uint64_t(width) * uint64_t(height);
    FUpdate.Areas.push_back(whole);
    FUpdate.Top = 0;
    FUpdate.Bottom = height;
    FUpdate.ShapeChanged = FOpaque.Update(Bits(), Stride(), width, 0, height);
    return FUpdate;
  }
  FUpdate.Top = height;
  FUpdate.Bottom = 0;
  TRect band;
  int64_t bandPixels = 0;
  const auto closeBand = [&] {
    if (band.Width() > 0) FUpdate.Areas.push_back(band);
  };
  for (int y = std::max(changed.Top(), 0); y < std::min(changed.Bottom(), height); ++y) {
    const int left = std::max(changed.Left(y), 0), right = std::min(changed.Right(y), width);
    if (left >= right) continue;
    ScaleByWindowAlpha(frame, width, {left, y, right, y + 1}, k, Bits(), Stride());
    FPixelsConverted += uint64_t(right - left);
    if (FOpaque.Update(Bits(), Stride(), width, y, left, right)) FUpdate.ShapeChanged = true;
    FUpdate.Top = std::min(FUpdate.Top, y);
    FUpdate.Bottom = y + 1;
    const TRect merged{std::min(band.Left, left), band.Top, std::max(band.Right, right), y + 1};
    if (band.Width() > 0 && y == band.Bottom &&
        int64_t(merged.Width()) * merged.Height() <= 2 * (bandPixels + (right - left))) {
      band = merged;
      bandPixels += right - left;
      continue;
    }
    closeBand();
    band = {left, y, right, y + 1};
    bandPixels = right - left;
  }
  closeBand();
  return FUpdate;
}

std::vector<TRect> TOpaqueRuns::Rectangles() const {
  std::vector<TRect> rects;
  for (size_t y = 0; y < FRows.size(); ++y)
    for (const TRun& run : FRows[y]) rects.push_back({run.Left, int(y), run.Right, int(y) + 1});
  return rects;
}
