#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gfx/Bitmap32.h"

namespace {

// An image of w x h pixels, all c, drawn with mode and resampler.
struct TFilled : TBitmap32 {
  TFilled(int w, int h, TColor32 c, TDrawMode mode, TResampler resampler) {
    SetSize(w, h);
    Clear(c);
    DrawMode = mode;
    Resampler = resampler;
  }
};

TEST(Resampler, LanczosKernelIsAWindowedSincOfWidthThree) {
  const TLanczosKernel k;
  EXPECT_EQ(k.Width, 3.0);
  EXPECT_DOUBLE_EQ(k.Filter(0), 1.0);
  for (double x : {1.0, 2.0, -2.0, 3.0, 3.5, -7.0}) EXPECT_NEAR(k.Filter(x), 0.0, 1e-12) << x;
  const double pi = std::numbers::pi;
  const double half = std::sin(pi / 2) / (pi / 2) * std::sin(pi / 6) / (pi / 6);
  EXPECT_NEAR(k.Filter(0.5), half, 1e-12);
  EXPECT_NEAR(k.Filter(-0.5), half, 1e-12);
  EXPECT_LT(k.Filter(1.5), 0.0);  // the first negative lobe
}

TEST(Resampler, ConstantImageStaysConstantUpAndDown) {
  for (auto [w, h] : {std::pair{23, 17}, {4, 3}, {10, 31}, {1, 1}}) {
    TFilled src(10, 10, TColor32::Argb(0xC8336699), dmOpaque, TKernelResampler{});
    TBitmap32 dst;
    dst.SetSize(w, h);
    dst.Draw(dst.BoundsRect(), src.BoundsRect(), src);
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(dst.Bits()[i].Argb(), 0xC8336699u) << w << "x" << h << " pixel " << i;
  }
}

TEST(Resampler, ResultIsBlendedByTheThirdFormulaEvenWhenOpaque) {
  // Opaque white over opaque black: at equal size the pixel is replaced, resampled it is blended
  // with (d * (256 - a) + c * a + 128) div 256: colour (255 * 255 + 128) div 256 = 254.
  TFilled src(8, 8, TColor32::Argb(0xFFFFFFFF), dmBlend, TKernelResampler{});
  TFilled dst(12, 12, TColor32::Argb(0xFF000000), dmOpaque, TNearestResampler{});
  dst.Draw(dst.BoundsRect(), src.BoundsRect(), src);
  for (int i = 0; i < 144; ++i) ASSERT_EQ(dst.Bits()[i].Argb(), 0xFFFEFEFEu) << i;

  TFilled same(8, 8, TColor32::Argb(0xFF000000), dmOpaque, TNearestResampler{});
  same.Draw(same.BoundsRect(), src.BoundsRect(), src);  // equal sizes never resample
  EXPECT_EQ(same.Pixel(3, 3).Argb(), 0xFFFFFFFFu);

  // Half-transparent grey over zero, as a fresh layer: alpha (128 * 128 + 128) div 256 = 64.
  TFilled grey(8, 8, TColor32::Argb(0x80808080), dmBlend, TKernelResampler{});
  TBitmap32 layer;
  layer.SetSize(5, 5);
  layer.Draw(layer.BoundsRect(), grey.BoundsRect(), grey);
  EXPECT_EQ(layer.Pixel(2, 2).Argb(), 0x40404040u);
}

TEST(Resampler, TransparentResultsLeaveTheDestination) {
  TFilled src(6, 6, TColor32::Argb(0x00FFFFFF), dmBlend, TKernelResampler{});
  // The left column opaque; far from it the resampled alpha is 0 and the destination stays.
  for (int y = 0; y < 6; ++y) src.SetPixel(0, y, TColor32::Argb(0xFF00FF00));
  TFilled dst(18, 18, TColor32::Argb(0x12345678), dmOpaque, TNearestResampler{});
  dst.Draw(dst.BoundsRect(), src.BoundsRect(), src);
  for (int y = 0; y < 18; ++y) {
    EXPECT_NE(dst.Pixel(0, y).Argb(), 0x12345678u);
    for (int x = 12; x < 18; ++x) ASSERT_EQ(dst.Pixel(x, y).Argb(), 0x12345678u) << x << "," << y;
  }
}

TEST(Resampler, SymmetricSourceGivesSymmetricResult) {
  // Catches a mapping that is off by half a pixel.
  const uint8_t row[5] = {10, 50, 200, 50, 10};
  TBitmap32 src;
  src.SetSize(5, 1);
  src.DrawMode = dmOpaque;
  src.Resampler = TKernelResampler{};
  for (int x = 0; x < 5; ++x) src.SetPixel(x, 0, TColor32::Argb(0xFF000000u | uint32_t(row[x]) * 0x010101u));
  for (int w : {13, 3, 8}) {
    TBitmap32 dst;
    dst.SetSize(w, 1);
    dst.Draw(dst.BoundsRect(), src.BoundsRect(), src);
    for (int x = 0; x < w; ++x) EXPECT_EQ(dst.Pixel(x, 0), dst.Pixel(w - 1 - x, 0)) << "width " << w << " x " << x;
  }
}

TEST(Resampler, ShrinkingAveragesRatherThanPicking) {
  // A pattern of one white and two black columns, shrunk to a third: each result pixel's centre
  // falls on a black column, yet the widened kernel takes in the white one too.
  TBitmap32 src;
  src.SetSize(60, 1);
  src.DrawMode = dmOpaque;
  src.Resampler = TKernelResampler{};
  for (int x = 0; x < 60; ++x) src.SetPixel(x, 0, TColor32::Argb(x % 3 == 0 ? 0xFFFFFFFF : 0xFF000000));
  TBitmap32 dst;
  dst.SetSize(20, 1);
  dst.Draw(dst.BoundsRect(), src.BoundsRect(), src);
  for (int x = 3; x < 17; ++x) EXPECT_NEAR(int(RedComponent(dst.Pixel(x, 0))), 85, 6) << x;
}

TEST(Resampler, ClippedDrawEqualsThePartOfAWholeDraw) {
  TBitmap32 src;
  src.SetSize(4, 4);
  src.DrawMode = dmOpaque;
  src.Resampler = TKernelResampler{};
  for (int i = 0; i < 16; ++i)
    src.Bits()[i] = TColor32::Argb(0xFF000000u | uint32_t(i * 16) << 8 | uint32_t(255 - i * 10));
  TBitmap32 whole, part;
  whole.SetSize(8, 8);
  whole.Draw(whole.BoundsRect(), src.BoundsRect(), src);
  part.SetSize(4, 4);
  part.Draw({-4, -4, 4, 4}, src.BoundsRect(), src);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(part.Pixel(x, y), whole.Pixel(x + 4, y + 4)) << x << "," << y;
}

TEST(Resampler, NearestDuplicatesPixels) {
  TBitmap32 src;
  src.SetSize(2, 2);
  src.DrawMode = dmOpaque;
  src.Resampler = TNearestResampler{};
  const TColor32 px[4] = {TColor32::Argb(0xFF0000FF), TColor32::Argb(0x8000FF00), TColor32::Argb(0x00FF0000),
                          TColor32::Argb(0xFFFFFFFF)};
  std::copy(px, px + 4, src.Bits());
  TBitmap32 dst;
  dst.SetSize(4, 6);
  dst.Draw(dst.BoundsRect(), src.BoundsRect(), src);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Pixel(x, y), src.Pixel(x / 2, y / 3)) << x << "," << y;
}

}  // namespace
