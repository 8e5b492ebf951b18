/*
 * Checks the two filters that move a mask between an image's alpha and a grey picture.
 * IntensityToAlpha weighs the colour channels of its second argument into the alpha of the first,
 * and AlphaToGrayscale writes the alpha of its second argument as opaque grey into the first. Both
 * give the destination the source's size.
 */
#include <gtest/gtest.h>

#include "gfx/Filters.h"

namespace {

TEST(Filters, IntensityWeights) {
  // Red, green and blue alone give 60 + 173 + 20 = 253 but white gives 255, so the weighted
  // channels must be added before rounding, not rounded one by one.
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0xFF808080, 128}, {0xFFFF0000, 60},  {0xFF00FF00, 173},
      {0xFF0000FF, 20},  {0xFFFFFFFF, 255}, {0x00FFFFFF, 255},  // the alpha pixel's own alpha plays no part
      {0xFF000000, 0},   {0xFFABABAB, 171},
  };
  // Widths 1 and 7 reach both the four-at-a-time loop and the remainder.
  for (int width : {1, 7}) {
    for (const auto& [pixel, expected] : cases) {
      TBitmap32 alpha, skin;
      alpha.SetSize(width, 1);
      alpha.Clear(TColor32::Argb(pixel));
      skin.SetSize(width, 1);
      // The old alpha 0x33 must vanish and the colour stay: pure red turns this pixel into
      // 0x3C123456.
      skin.Clear(TColor32::Argb(0x33123456));
      IntensityToAlpha(skin, alpha);
      for (int x = 0; x < width; ++x)
        EXPECT_EQ(skin.Pixel(x, 0).Argb(), expected << 24 | 0x123456u)
            << std::hex << pixel << " width " << std::dec << width;
    }
  }
}

TEST(Filters, EveryGreyLevelBecomesThatAlpha) {
  TBitmap32 alpha, skin;
  alpha.SetSize(256, 1);
  skin.SetSize(256, 1);
  for (int g = 0; g < 256; ++g) alpha.SetPixel(g, 0, TColor32::Argb(0xFF000000u | uint32_t(g) * 0x010101u));
  IntensityToAlpha(skin, alpha);
  for (int g = 0; g < 256; ++g) EXPECT_EQ(AlphaComponent(skin.Pixel(g, 0)), g);
}

TEST(Filters, IntensityToAlphaTakesTheAlphaImagesSize) {
  TBitmap32 alpha, skin;
  alpha.SetSize(3, 2);
  alpha.Clear(TColor32::Argb(0xFFFFFFFF));
  skin.SetSize(5, 5);
  skin.Clear(TColor32::Argb(0x00ABCDEF));
  IntensityToAlpha(skin, alpha);
  EXPECT_EQ(skin.Width(), 3);
  EXPECT_EQ(skin.Height(), 2);
  EXPECT_EQ(skin.Pixel(2, 1).Argb(), 0xFF000000u);  // resized: colour from zero, alpha from the mask
}

TEST(Filters, AlphaToGrayscaleAndBackLosesNothing) {
  TBitmap32 skin, mask, back;
  skin.SetSize(256, 2);
  // Two rows of unlike colours show that only alpha reaches the mask.
  for (int a = 0; a < 256; ++a) {
    skin.SetPixel(a, 0, TColor32::Argb(uint32_t(a) << 24 | 0x0089AB));
    skin.SetPixel(a, 1, TColor32::Argb(uint32_t(a) << 24 | 0xFEDCBA));
  }
  mask.SetSize(1, 1);
  AlphaToGrayscale(mask, skin);
  ASSERT_EQ(mask.Width(), 256);
  ASSERT_EQ(mask.Height(), 2);
  EXPECT_EQ(mask.Pixel(0, 0).Argb(), 0xFF000000u);
  EXPECT_EQ(mask.Pixel(171, 1).Argb(), 0xFFABABABu);
  EXPECT_EQ(mask.Pixel(255, 0).Argb(), 0xFFFFFFFFu);
  back.Assign(skin);
  // Strips alpha but keeps colour, so the alpha compared below can only come from the mask.
  for (int i = 0; i < 512; ++i) back.Bits()[i] = TColor32::Argb(back.Bits()[i].Argb() & 0x00FFFFFF);
  IntensityToAlpha(back, mask);
  for (int i = 0; i < 512; ++i) EXPECT_EQ(back.Bits()[i], skin.Bits()[i]) << i;
}

}  // namespace
