/*
 * Pins down how TBitmap32 handles its size, storage and settings. SetSize, Clear and Assign change
 * an image, and the tests read the result back through Pixel, PixelOrOuter or the raw Bits, which
 * hold the rows one after another. Asking for the size an image already has leaves its pixels
 * alone, while a new size starts from zero.
 */
#include <gtest/gtest.h>

#include <climits>

#include "gfx/Bitmap32.h"

namespace {

TEST(Bitmap, SetSizeRules) {
  struct TCase {
    int W, H, ExpectW, ExpectH;
  } cases[] = {{3, 2, 3, 2}, {-5, 4, 0, 4}, {4, -1, 4, 0}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    TBitmap32 b;
    b.SetSize(c.W, c.H);
    EXPECT_EQ(b.Width(), c.ExpectW);
    EXPECT_EQ(b.Height(), c.ExpectH);
    EXPECT_EQ(b.Empty(), c.ExpectW == 0 || c.ExpectH == 0);
    // For the empty cases the product is 0, so Bits is not read where there are no pixels.
    for (int i = 0; i < c.ExpectW * c.ExpectH; ++i) EXPECT_EQ(b.Bits()[i].Argb(), 0u);
  }
}

TEST(Bitmap, SameSizeKeepsPixelsNewSizeClearsThem) {
  TBitmap32 b;
  b.SetSize(4, 3);
  b.Clear(TColor32::Argb(0xDEADBEEF));
  b.SetSize(4, 3);
  EXPECT_EQ(b.Pixel(3, 2).Argb(), 0xDEADBEEFu);
  b.SetSize(3, 4);  // same pixel count, another size: new zero storage
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(b.Pixel(x, y).Argb(), 0u);
  b.Clear(TColor32::Argb(0x12345678));
  b.SetSize(-1, 4);  // counts as 0 x 4
  EXPECT_TRUE(b.Empty());
  // The detour through 0 x 4 gave up the old pixels, so coming back to 3 x 4 shows zeros and not
  // 0x12345678.
  b.SetSize(3, 4);
  EXPECT_EQ(b.Pixel(0, 0).Argb(), 0u);
}

TEST(Bitmap, AnImpossibleSizeRaisesAndKeepsTheImage) {
  TBitmap32 b;
  b.SetSize(2, 2);
  b.Clear(TColor32::Argb(0xFF00FF00));
  // In 32 bits INT_MAX * INT_MAX wraps to 1, so a size check made on such a product would let this
  // through.
  EXPECT_THROW(b.SetSize(INT_MAX, INT_MAX), EOutOfResources);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Height(), 2);
  EXPECT_EQ(b.Pixel(1, 1).Argb(), 0xFF00FF00u);
}

TEST(Bitmap, AssignTakesSizePixelsAndEverySetting) {
  TBitmap32 src;
  src.SetSize(3, 2);
  // Gives each pixel its own value with no carry between bytes, up to 0x060C1218 at index 5, which
  // is pixel (2, 1).
  for (int i = 0; i < 6; ++i) src.Bits()[i] = TColor32::Argb(0x01020304u * uint32_t(i + 1));
  src.DrawMode = dmBlend;
  src.MasterAlpha = 77;
  src.OuterColor = TColor32::Argb(0xFF000000);
  TKernelResampler kernel;
  kernel.KernelMode = kmDynamic;
  kernel.Kernel.Width = 2.5;
  src.Resampler = kernel;
  src.Font = TFont{"Courier New", 12, fsBold | fsItalic, TColor::Bgr(0x00A0B0C0)};

  for (int startW : {3, 5}) {  // the same size (storage reused) and another size
    TBitmap32 dst;
    dst.SetSize(startW, 2);
    const TColor32* storage = dst.Bits();
    dst.Assign(src);
    EXPECT_EQ(dst.Width(), 3);
    EXPECT_EQ(dst.Height(), 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dst.Bits()[i], src.Bits()[i]);
    if (startW == 3) {
      EXPECT_EQ(dst.Bits(), storage) << "an unchanged size keeps the storage";
    }
    EXPECT_EQ(dst.DrawMode, dmBlend);
    EXPECT_EQ(dst.CombineMode, cmBlend);
    EXPECT_EQ(dst.MasterAlpha, 77);
    EXPECT_EQ(dst.OuterColor.Argb(), 0xFF000000u);
    EXPECT_EQ(dst.Resampler, TResampler(kernel));
    EXPECT_EQ(dst.Font, src.Font);
  }
  src.Assign(src);  // onto itself: no change
  EXPECT_EQ(src.Pixel(2, 1).Argb(), 0x01020304u * 6);
}

TEST(Bitmap, AssignOfAnEmptyImageEmpties) {
  TBitmap32 src, dst;
  dst.SetSize(5, 5);
  dst.Assign(src);
  EXPECT_TRUE(dst.Empty());
  EXPECT_EQ(dst.Width(), 0);
}

TEST(Bitmap, PixelOrOuterAndClear) {
  TBitmap32 b;
  b.SetSize(2, 2);
  b.OuterColor = TColor32::Argb(0xFF000000);
  b.Clear(TColor32::Argb(0x80FFFFFF));
  EXPECT_EQ(b.PixelOrOuter(1, 1).Argb(), 0x80FFFFFFu);
  // Each point lies one step past a different edge: left, top, right, bottom.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) EXPECT_EQ(b.PixelOrOuter(x, y).Argb(), 0xFF000000u);
}

}  // namespace
