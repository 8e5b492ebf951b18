// The frame composition: layers derived from the source image, fresh copies every frame, the
// intensity of the alpha copy as the frame's alpha, and when frames are composed.
#include <gtest/gtest.h>

#include "gfx/Filters.h"
#include "layered/LayeredFrame.h"

namespace {

constexpr TColor32 kTransparentWhite = 0x00FFFFFF;
constexpr TColor32 kOpaque = 0xFF2040C0;
constexpr TColor32 kPartial = 0xD18A857A;  // alpha 209, red 138, green 133, blue 122

class LayeredFrameTest : public ::testing::Test {
 protected:
  // A 4 x 2 source: transparent white, opaque, partial, and the rest transparent black.
  void SetUp() override {
    TBitmap32& source = frame.Bitmap();
    source.SetSize(4, 2);
    source.DrawMode = dmBlend;
    source.SetPixel(0, 0, kTransparentWhite);
    source.SetPixel(1, 0, kOpaque);
    source.SetPixel(2, 0, kPartial);
  }

  TColor32 FramePixel(int x, int y) { return frame.Dib()->Bits()[y * frame.Dib()->Width() + x]; }

  TOffscreenLayeredFrame frame{nullptr, {0, 0}};
};

TEST_F(LayeredFrameTest, LayersAndFrameFromTheSourcePixels) {
  frame.Activate();
  ASSERT_TRUE(frame.Active());
  struct TCase {
    int X;
    TColor32 Skin, Mask, Frame;
  } cases[] = {
      {0, 0x00000000, 0xFF000000, 0x00000000},  // transparent white: transparent black
      {1, kOpaque, 0xFFFFFFFF, kOpaque},         // opaque: copied unchanged
      {2, 0xAB716D64, 0xFFABABAB, 0xAB716D64},   // partial: colours multiplied, alpha 171
  };
  for (const auto& c : cases) {
    EXPECT_EQ(frame.Skin()->Pixel(c.X, 0), c.Skin) << c.X;
    EXPECT_EQ(frame.AlphaMask()->Pixel(c.X, 0), c.Mask) << c.X;
    EXPECT_EQ(FramePixel(c.X, 0), c.Frame) << c.X;
  }
}

TEST_F(LayeredFrameTest, ResizeAtTheSameSizeBlendsTheSourceOnceMore) {
  frame.Activate();
  frame.Resize({4, 2});
  EXPECT_EQ(frame.Skin()->Pixel(2, 0), 0xCA858176u);
  EXPECT_EQ(frame.AlphaMask()->Pixel(2, 0), 0xFFCACACAu);
  EXPECT_EQ(FramePixel(2, 0), 0xCA858176u);
}

TEST_F(LayeredFrameTest, ResizeToAnotherSizeRebuildsFromZero) {
  frame.Activate();
  frame.Resize({5, 3});
  frame.Resize({4, 2});
  EXPECT_EQ(frame.Skin()->Pixel(2, 0), 0xAB716D64u);
  EXPECT_EQ(frame.Dib()->Width(), 4);
}

TEST_F(LayeredFrameTest, FrameAlphaIsTheIntensityOfTheAlphaCopy) {
  struct TCase {
    TColor32 Grey;
    uint8_t Alpha;
  } cases[] = {{0xFF808080, 128}, {0xFFFF0000, 60}, {0xFF00FF00, 173}, {0xFF0000FF, 20}, {0xFFFFFFFF, 255}};
  frame.Activate();
  for (const auto& c : cases) {
    frame.OnPaint = [&](TObject*, PBitmap32 skin, PBitmap32 alpha) {
      (*skin)->SetPixel(3, 1, 0xFF102030);
      (*alpha)->SetPixel(3, 1, c.Grey);
    };
    frame.UpdateLayered();
    EXPECT_EQ(FramePixel(3, 1), TColor32(c.Alpha) << 24 | 0x102030) << std::hex << c.Grey;
  }
}

TEST_F(LayeredFrameTest, EveryFrameStartsFromFreshCopies) {
  frame.Activate();
  const std::vector<TColor32> first(frame.Dib()->Bits(), frame.Dib()->Bits() + 8);
  frame.OnPaint = [](TObject*, PBitmap32 skin, PBitmap32 alpha) {
    (*skin)->Clear(0xFFFF0000);
    (*alpha)->Clear(0xFFFFFFFF);
  };
  frame.OnCompletePaint = [](TObject*, PBitmap32 skin) { (*skin)->Clear(0xFF00FF00); };
  frame.UpdateLayered();
  EXPECT_EQ(FramePixel(0, 0), 0xFFFF0000u) << "what OnCompletePaint draws is not in its frame";
  frame.OnPaint = nullptr;
  frame.UpdateLayered();
  EXPECT_EQ(std::vector<TColor32>(frame.Dib()->Bits(), frame.Dib()->Bits() + 8), first)
      << "nor in the next, and nothing drawn before persists";
}

TEST_F(LayeredFrameTest, WithoutPaintingTheFrameIsTheSkinWithItsOwnAlpha) {
  // Every alpha level survives the trip to grey and back.
  TBitmap32& source = frame.Bitmap();
  source.SetSize(256, 1);
  source.DrawMode = dmOpaque;
  for (int a = 0; a < 256; ++a) source.SetPixel(a, 0, TColor32(a) << 24 | 0x00405060);
  frame.Activate();
  for (int a = 0; a < 256; ++a) ASSERT_EQ(FramePixel(a, 0), frame.Skin()->Pixel(a, 0)) << a;
}

TEST_F(LayeredFrameTest, HandlerMayPutAnotherImageInPlaceOfACopy) {
  frame.Activate();
  struct TCase {
    TSize Size;
    TColor32 At00, At10;
  } cases[] = {
      {{4, 2}, 0x000000FF, 0xFF0000FF},  // its colours with the alpha copy's alpha
      {{2, 1}, 0x00000000, 0xFF000000},  // another size: it takes the alpha copy's size, all zero
  };
  for (const auto& c : cases) {
    frame.OnPaint = [&](TObject*, PBitmap32 skin, PBitmap32) {
      auto replacement = std::make_unique<TBitmap32>();
      replacement->SetSize(c.Size.Width, c.Size.Height);
      replacement->Clear(0xFF0000FF);
      *skin = std::move(replacement);
    };
    frame.UpdateLayered();
    EXPECT_EQ(FramePixel(0, 0), c.At00) << c.Size.Width;
    EXPECT_EQ(FramePixel(1, 0), c.At10) << c.Size.Width;
  }
}

TEST_F(LayeredFrameTest, AlphaBlendValueComposesOnlyWhenItChangesWhileActive) {
  frame.SetAlphaBlendValue(10);
  EXPECT_EQ(frame.PushCount(), 0) << "inactive: only stored";
  frame.Activate();
  EXPECT_EQ(frame.PushCount(), 1);
  frame.SetAlphaBlendValue(10);
  EXPECT_EQ(frame.PushCount(), 1) << "the same value composes nothing";
  frame.SetAlphaBlendValue(11);
  EXPECT_EQ(frame.PushCount(), 2);
  EXPECT_EQ(frame.AlphaBlendValue(), 11);
}

TEST_F(LayeredFrameTest, NewSourceShowsOnlyAfterTheBuffersAreRebuilt) {
  frame.Activate();
  TBitmap32 other;
  other.SetSize(4, 2);
  other.Clear(0xFF00FF00);
  frame.SetBitmap(&other);
  frame.UpdateLayered();
  EXPECT_EQ(FramePixel(1, 0), kOpaque);
  frame.Resize({4, 2});
  EXPECT_EQ(FramePixel(1, 0), 0xFF00FF00u);
  frame.SetBitmap(nullptr);
  EXPECT_TRUE(frame.Bitmap().Empty());
}

TEST(LayeredFrame, EmptySourceDoesNotActivate) {
  TOffscreenLayeredFrame frame(nullptr, {10, 10});
  frame.Activate();
  EXPECT_FALSE(frame.Active());
  EXPECT_EQ(frame.Skin(), nullptr);
}

TEST(LayeredFrame, WithoutAutoSizeTheSourceIsResampledToTheOwner) {
  TOffscreenLayeredFrame frame(nullptr, {24, 12});
  frame.Bitmap().SetSize(8, 4);
  frame.Bitmap().Clear(0xFF336699);
  frame.Bitmap().DrawMode = dmBlend;
  frame.SetAutoSize(false);
  frame.Activate();
  ASSERT_EQ(frame.Skin()->Width(), 24);
  // A resampled pixel is blended by the third case of the blend even when opaque:
  // each channel c becomes (c * 255 + 128) div 256.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(frame.Skin()->Pixel(x, y), 0xFE336698u) << x << "," << y;
}

}  // namespace
