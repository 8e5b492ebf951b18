// TBitmap32::LineAS. A straight line (horizontal, vertical, exactly diagonal) gets the colour at its
// own alpha in every pixel; any other is drawn by Xiaolin Wu's method: each step along the major
// axis shares the colour between two pixels across it, weighted through GAMMA_TABLE.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "gfx/Bitmap32.h"
#include "gfx/GammaTable.h"

namespace {

// The steps k of [0, steps) whose coordinate start + k * dir lies in [0, size).
void VisibleSteps(int64_t start, int dir, int64_t size, int64_t steps, int64_t& from, int64_t& to) {
  if (dir > 0) {
    from = -start;
    to = size - start;
  } else if (dir < 0) {
    from = start - size + 1;
    to = start + 1;
  } else {
    from = (start >= 0 && start < size) ? 0 : steps;
    to = steps;
  }
  from = std::max<int64_t>(from, 0);
  to = std::min(to, steps);
}

int Sign(int64_t v) { return (v > 0) - (v < 0); }

// The shift that leaves the top 8 bits of a 16.16 fraction: a weight of 0..255.
constexpr int kWeightShift = kFixedShift - 8;

}  // namespace

void TBitmap32::LineAS(int x1, int y1, int x2, int y2, TColor32 color, bool drawLastPixel) {
  const auto plot = [this, color](int64_t x, int64_t y, uint32_t weight) {
    if (weight == 0 || x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    TColor32& p = FBits[size_t(y) * size_t(FWidth) + size_t(x)];
    p = BlendPixelCoverage(color, p, weight);
    Changed(int(y), int(x), int(x) + 1);
  };
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const int sx = Sign(dx), sy = Sign(dy);

  if (adx == 0 || ady == 0 || adx == ady) {
    const int64_t steps = std::max(adx, ady) + (drawLastPixel ? 1 : 0);
    int64_t fromX, toX, fromY, toY;
    VisibleSteps(x1, sx, FWidth, steps, fromX, toX);
    VisibleSteps(y1, sy, FHeight, steps, fromY, toY);
    for (int64_t k = std::max(fromX, fromY), end = std::min(toX, toY); k < end; ++k)
      plot(x1 + k * sx, y1 + k * sy, 255);
    return;
  }

  // Wu: the major axis advances one pixel a step; the minor coordinate advances in 16.16 fixed
  // point, and the high byte f of its fraction weights the pixel pair.
  const bool xMajor = adx > ady;
  const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  const int majorDir = xMajor ? sx : sy, minorDir = xMajor ? sy : sx;
  const int64_t majorStart = xMajor ? x1 : y1, minorStart = xMajor ? y1 : x1;
  const uint64_t increment = uint64_t(minor << kFixedShift) / uint64_t(major);
  int64_t from, to;
  VisibleSteps(majorStart, majorDir, xMajor ? FWidth : FHeight, major, from, to);
  uint64_t acc = uint64_t(from) * increment;
  for (int64_t k = from; k < to; ++k, acc += increment) {
    const uint32_t f = uint32_t((acc & kFixedMask) >> kWeightShift);
    const int64_t m = majorStart + k * majorDir;
    const int64_t n = minorStart + int64_t(acc >> kFixedShift) * minorDir;
    if (xMajor) {
      plot(m, n, GAMMA_TABLE[255 - f]);
      plot(m, n + minorDir, GAMMA_TABLE[f]);
    } else {
      plot(n, m, GAMMA_TABLE[255 - f]);
      plot(n + minorDir, m, GAMMA_TABLE[f]);
    }
  }
  if (drawLastPixel) plot(x2, y2, 255);
}
