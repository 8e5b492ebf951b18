#include "gfx/WindowPixels.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

void ScaleByWindowAlpha(const TColor32* frame, int width, TRect area, uint32_t k, uint8_t* dest, size_t destStride) {
  for (int y = area.Top; y < area.Bottom; ++y) {
    const TColor32* in = frame + size_t(y) * size_t(width);
    auto out = reinterpret_cast<uint32_t*>(dest + size_t(y) * destStride);
    if (k == 255) {
      std::memcpy(out + area.Left, in + area.Left, size_t(area.Width()) * sizeof(uint32_t));
      continue;
    }
    for (int x = area.Left; x < area.Right; ++x) out[x] = ScalePixel(in[x].Argb(), k);
  }
}

void TOpaqueRuns::Reset(int height) { FRows.assign(size_t(height), {}); }

namespace {

// Appends the pieces of row y that runs `a` hold and runs `b` do not (each sorted, apart).
void AddDifference(std::span<const TOpaqueRuns::TRun> a, std::span<const TOpaqueRuns::TRun> b, int y,
                   std::vector<TRect>& out) {
  size_t first = 0;  // the first run of b that may meet the run of a looked at
  for (const TOpaqueRuns::TRun& run : a) {
    while (first < b.size() && b[first].Right <= run.Left) ++first;
    int x = run.Left;
    for (size_t i = first; i < b.size() && b[i].Left < run.Right; ++i) {
      if (b[i].Left > x) out.push_back({x, y, b[i].Left, y + 1});
      x = std::max(x, b[i].Right);
    }
    if (x < run.Right) out.push_back({x, y, run.Right, y + 1});
  }
}

}  // namespace

bool TOpaqueRuns::Update(const uint8_t* pixels, size_t stride, int width, int top, int bottom) {
  bool changed = false;
  for (int y = top; y < bottom; ++y)
    if (Update(pixels, stride, width, y, 0, width)) changed = true;
  return changed;
}

bool TOpaqueRuns::Update(const uint8_t* pixels, size_t stride, int width, int y, int left, int right,
                         std::vector<TRect>* gained, std::vector<TRect>* lost) {
  left = std::max(left, 0);
  right = std::min(right, width);
  auto row = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride);
  std::vector<TRun>& kept = FRows.at(size_t(y));
  // The kept runs that the span's pixels may change or join: those that meet it or touch it. The
  // runs before and after them stay as they are.
  const auto first = std::partition_point(kept.begin(), kept.end(), [&](const TRun& run) { return run.Right < left; });
  const auto last = std::partition_point(first, kept.end(), [&](const TRun& run) { return run.Left <= right; });
  const std::span<const TRun> near(first, last);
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
  for (const TRun& run : near) add(run.Left, std::min(run.Right, left));
  // Within it, from one change of transparency to the next: past the transparent pixels, then
  // past the others.
  for (int x = left; x < right;) {
    while (x < right && row[x] < 0x01000000) ++x;
    const int start = x;
    while (x < right && row[x] >= 0x01000000) ++x;
    add(start, x);
  }
  for (const TRun& run : near) add(std::max(run.Left, right), run.Right);
  if (std::equal(near.begin(), near.end(), FScratch.begin(), FScratch.end())) return false;
  if (gained) AddDifference(FScratch, near, y, *gained);
  if (lost) AddDifference(near, FScratch, y, *lost);
  const auto at = kept.erase(first, last);
  kept.insert(at, FScratch.begin(), FScratch.end());
  return true;
}

const TWindowImage::TUpdate& TWindowImage::Take(const TColor32* frame, int width, int height,
                                                const TChangedSpans& changed, uint32_t k) {
  FUpdate.Areas.clear();
  FUpdate.Gained.clear();
  FUpdate.Lost.clear();
  FUpdate.ShapeChanged = false;
  FUpdate.OutlineChanged = false;
  FUpdate.Whole = width != FWidth || height != FHeight;
  if (FUpdate.Whole) {
    FWidth = width;
    FHeight = height;
    FPixels.assign(size_t(width) * size_t(height), 0);
    FOpaque.Reset(height);
    const TRect whole{0, 0, width, height};
    ScaleByWindowAlpha(frame, width, whole, k, Bits(), Stride());
    FPixelsConverted += uint64_t(width) * uint64_t(height);
    FUpdate.Areas.push_back(whole);
    FUpdate.ShapeChanged = FUpdate.OutlineChanged = FOpaque.Update(Bits(), Stride(), width, 0, height);
    return FUpdate;
  }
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
    const TOpaqueRuns::TRun outline = FOpaque.Outline(y);
    if (FOpaque.Update(Bits(), Stride(), width, y, left, right, &FUpdate.Gained, &FUpdate.Lost)) {
      FUpdate.ShapeChanged = true;
      if (FOpaque.Outline(y) != outline) FUpdate.OutlineChanged = true;
    }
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

TOpaqueRuns::TRun TOpaqueRuns::Outline(int y) const {
  const std::vector<TRun>& row = Row(y);
  return row.empty() ? TRun{0, 0} : TRun{row.front().Left, row.back().Right};
}

std::vector<TRect> TOpaqueRuns::OutlineRectangles() const {
  std::vector<TRect> rects;
  for (int y = 0; y < Height(); ++y)
    if (const TRun outline = Outline(y); outline.Right > outline.Left)
      rects.push_back({outline.Left, y, outline.Right, y + 1});
  return rects;
}
