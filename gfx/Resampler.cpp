#include "gfx/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

double TLanczosKernel::Filter(double x) const {
  x = std::fabs(x);
  if (x >= Width) return 0;
  if (x < 1e-9) return 1;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px * (std::sin(px / Width) / (px / Width));
}

namespace {

// The source pixels that one destination pixel on one axis takes, and their weights (summing to
// one, so that a constant image stays constant).
struct TTaps {
  std::vector<int> First;  // per destination pixel: index into Index/Weight
  std::vector<int> Index;  // source pixel
  std::vector<double> Weight;
};

// One axis: destination pixels [dstFrom, dstTo) of a dstLen-long run that maps onto the source
// run [srcStart, srcStart + srcLen); source pixels outside [clipLo, clipHi) repeat the edge.
TTaps KernelTaps(const TLanczosKernel& kernel, int dstStart, int dstLen, int dstFrom, int dstTo, int srcStart,
                 int srcLen, int clipLo, int clipHi) {
  TTaps taps;
  const double scale = double(srcLen) / dstLen;
  // Shrinking widens the kernel so that every source pixel contributes.
  const double stretch = std::max(scale, 1.0);
  const double support = std::min(kernel.Width, TLanczosKernel::kMaxWidth) * stretch;
  for (int i = dstFrom; i < dstTo; ++i) {
    taps.First.push_back(int(taps.Index.size()));
    const double centre = srcStart + (i - dstStart + 0.5) * scale;  // in source coordinates
    const int lo = int(std::floor(centre - support)), hi = int(std::ceil(centre + support));
    const size_t begin = taps.Index.size();
    double sum = 0;
    for (int j = lo; j <= hi; ++j) {
      const double w = kernel.Filter((j + 0.5 - centre) / stretch);  // 0 beyond Width
      if (w == 0) continue;
      const int source = std::clamp(j, clipLo, clipHi - 1);
      if (taps.Index.size() > begin && taps.Index.back() == source) {
        taps.Weight.back() += w;
      } else {
        taps.Index.push_back(source);
        taps.Weight.push_back(w);
      }
      sum += w;
    }
    if (taps.Index.size() == begin) {  // a kernel too narrow to reach any centre: nearest pixel
      taps.Index.push_back(std::clamp(int(std::floor(centre)), clipLo, clipHi - 1));
      taps.Weight.push_back(1);
      sum = 1;
    }
    for (size_t k = begin; k < taps.Index.size(); ++k) taps.Weight[k] /= sum;
  }
  taps.First.push_back(int(taps.Index.size()));
  return taps;
}

uint8_t ClampChannel(double v) { return uint8_t(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); }

// A resampled pixel over the destination: alpha 0 leaves it, any other alpha blends all four
// channels by (d * (256 - a) + c * a + 128) div 256, even at 255.
TColor32 MergeResampled(TColor32 src, TColor32 dst, uint8_t master) {
  uint32_t a = AlphaComponent(src);
  if (master != 255) a = (a * master + 127) / 255;
  if (a == 0) return dst;
  const uint32_t s = (src.Argb() & 0x00FFFFFF) | a << 24;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t c = (s >> shift) & 0xFF, d = (dst.Argb() >> shift) & 0xFF;
    out |= ((d * (256 - a) + c * a + 128) >> 8) << shift;
  }
  return TColor32::Argb(out);
}

void Put(TColor32& d, TColor32 s, const TBitmap32& src) {
  if (src.DrawMode == dmOpaque)
    d = s;
  else
    d = MergeResampled(s, d, src.MasterAlpha);
}

void DrawKernel(TBitmap32& dst, const TRect& dstRect, const TRect& clip, const TBitmap32& src, const TRect& srcRect,
                const TRect& srcClip, const TKernelResampler& resampler) {
  const TTaps xs = KernelTaps(resampler.Kernel, dstRect.Left, dstRect.Width(), clip.Left, clip.Right, srcRect.Left,
                              srcRect.Width(), srcClip.Left, srcClip.Right);
  const TTaps ys = KernelTaps(resampler.Kernel, dstRect.Top, dstRect.Height(), clip.Top, clip.Bottom, srcRect.Top,
                              srcRect.Height(), srcClip.Top, srcClip.Bottom);
  // Horizontal pass over the source rows that the vertical taps use, unclamped and unrounded.
  const int rowLo = *std::min_element(ys.Index.begin(), ys.Index.end());
  const int rowHi = *std::max_element(ys.Index.begin(), ys.Index.end()) + 1;
  const int w = clip.Width();
  std::vector<double> rows(size_t(rowHi - rowLo) * size_t(w) * 4);
  for (int sy = rowLo; sy < rowHi; ++sy) {
    const TColor32* line = src.ScanLine(sy);
    double* out = rows.data() + size_t(sy - rowLo) * size_t(w) * 4;
    for (int i = 0; i < w; ++i, out += 4) {
      for (int k = xs.First[i]; k < xs.First[i + 1]; ++k) {
        const TColor32 p = line[xs.Index[k]];
        const double wt = xs.Weight[k];
        out[0] += wt * BlueComponent(p);
        out[1] += wt * GreenComponent(p);
        out[2] += wt * RedComponent(p);
        out[3] += wt * AlphaComponent(p);
      }
    }
  }
  for (int j = 0; j < clip.Height(); ++j) {
    TColor32* line = dst.ScanLine(clip.Top + j) + clip.Left;
    for (int i = 0; i < w; ++i) {
      double sum[4] = {0, 0, 0, 0};
      for (int k = ys.First[j]; k < ys.First[j + 1]; ++k) {
        const double* in = rows.data() + (size_t(ys.Index[k] - rowLo) * size_t(w) + size_t(i)) * 4;
        for (int c = 0; c < 4; ++c) sum[c] += ys.Weight[k] * in[c];
      }
      const TColor32 p =
          Color32(ClampChannel(sum[2]), ClampChannel(sum[1]), ClampChannel(sum[0]), ClampChannel(sum[3]));
      Put(line[i], p, src);
    }
  }
}

// The source pixel whose area holds the destination pixel's centre.
int NearestIndex(int i, int dstStart, int dstLen, int srcStart, int srcLen, int clipLo, int clipHi) {
  const long long pos = (2LL * (i - dstStart) + 1) * srcLen;  // twice the centre, in source units
  const long long offset = pos >= 0 ? pos / (2LL * dstLen) : -((-pos + 2LL * dstLen - 1) / (2LL * dstLen));
  return int(std::clamp<long long>(srcStart + offset, clipLo, clipHi - 1));
}

void DrawNearest(TBitmap32& dst, const TRect& dstRect, const TRect& clip, const TBitmap32& src, const TRect& srcRect,
                 const TRect& srcClip) {
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    const int sy =
        NearestIndex(y, dstRect.Top, dstRect.Height(), srcRect.Top, srcRect.Height(), srcClip.Top, srcClip.Bottom);
    const TColor32* in = src.ScanLine(sy);
    TColor32* out = dst.ScanLine(y);
    for (int x = clip.Left; x < clip.Right; ++x) {
      const TColor32 p = in[NearestIndex(x, dstRect.Left, dstRect.Width(), srcRect.Left, srcRect.Width(), srcClip.Left,
                                         srcClip.Right)];
      if (src.DrawMode == dmOpaque)
        out[x] = p;
      else if (src.MasterAlpha == 255)
        out[x] = BlendPixel(p, out[x]);
      else
        out[x] = BlendPixelCoverage(p, out[x], src.MasterAlpha);
    }
  }
}

TRect Intersect(const TRect& a, const TRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

}  // namespace

void DrawResampled(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect) {
  // Rectangles whose size does not fit an int map nothing sensible; leave them.
  for (const TRect& r : {dstRect, srcRect})
    if (int64_t(r.Right) - r.Left > INT32_MAX || int64_t(r.Bottom) - r.Top > INT32_MAX) return;
  const TRect clip = Intersect(dstRect, dst.BoundsRect());
  const TRect srcClip = Intersect(srcRect, src.BoundsRect());
  if (clip.Width() <= 0 || clip.Height() <= 0 || srcClip.Width() <= 0 || srcClip.Height() <= 0) return;
  if (src.DrawMode != dmOpaque && src.MasterAlpha == 0) return;
  if (const auto* kernel = std::get_if<TKernelResampler>(&src.Resampler))
    DrawKernel(dst, dstRect, clip, src, srcRect, srcClip, *kernel);
  else
    DrawNearest(dst, dstRect, clip, src, srcRect, srcClip);
}
