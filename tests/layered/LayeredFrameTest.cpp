// The frame composition: layers derived from the source image, fresh copies every frame, the
// intensity of the alpha copy as the frame's alpha, and when frames are composed.
#include <gtest/gtest.h>

#include "gfx/Filters.h"
#include "gfx/Polygon32.h"
#include "layered/LayeredFrame.h"

namespace {

constexpr TColor32 kTransparentWhite = TColor32::Argb(0x00FFFFFF);
constexpr TColor32 kOpaque = TColor32::Argb(0xFF2040C0);
constexpr TColor32 kPartial = TColor32::Argb(0xD18A857A);  // alpha 209, red 138, green 133, blue 122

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
    uint32_t Skin, Mask, Frame;  // 0xAARRGGBB
  } cases[] = {
      {0, 0x00000000, 0xFF000000, 0x00000000},          // transparent white: transparent black
      {1, kOpaque.Argb(), 0xFFFFFFFF, kOpaque.Argb()},  // opaque: copied unchanged
      {2, 0xAB716D64, 0xFFABABAB, 0xAB716D64},          // partial: colours multiplied, alpha 171
  };
  for (const auto& c : cases) {
    EXPECT_EQ(frame.Skin()->Pixel(c.X, 0).Argb(), c.Skin) << c.X;
    EXPECT_EQ(frame.AlphaMask()->Pixel(c.X, 0).Argb(), c.Mask) << c.X;
    EXPECT_EQ(FramePixel(c.X, 0).Argb(), c.Frame) << c.X;
  }
}

TEST_F(LayeredFrameTest, ResizeAtTheSameSizeRebuildsTheLayersAsAtActivation) {
  frame.Activate();
  // Blended once more over the old layer, the partial pixel would become 0xCA858176.
  for (int i = 0; i < 2; ++i) frame.Resize({4, 2});
  EXPECT_EQ(frame.Skin()->Pixel(2, 0).Argb(), 0xAB716D64u);
  EXPECT_EQ(frame.AlphaMask()->Pixel(2, 0).Argb(), 0xFFABABABu);
  EXPECT_EQ(FramePixel(2, 0).Argb(), 0xAB716D64u);
}

TEST_F(LayeredFrameTest, ResizeToAnotherSizeRebuildsFromZero) {
  frame.Activate();
  frame.Resize({5, 3});
  frame.Resize({4, 2});
  EXPECT_EQ(frame.Skin()->Pixel(2, 0).Argb(), 0xAB716D64u);
  EXPECT_EQ(frame.Dib()->Width(), 4);
}

TEST_F(LayeredFrameTest, FrameAlphaIsTheIntensityOfTheAlphaCopy) {
  struct TCase {
    uint32_t Grey;
    uint8_t Alpha;
  } cases[] = {{0xFF808080, 128}, {0xFFFF0000, 60}, {0xFF00FF00, 173}, {0xFF0000FF, 20}, {0xFFFFFFFF, 255}};
  frame.Activate();
  for (const auto& c : cases) {
    frame.OnPaint = [&](TObject*, PBitmap32 skin, PBitmap32 alpha) {
      (*skin)->SetPixel(3, 1, TColor32::Argb(0xFF102030));
      (*alpha)->SetPixel(3, 1, TColor32::Argb(c.Grey));
    };
    frame.UpdateLayered();
    EXPECT_EQ(FramePixel(3, 1).Argb(), uint32_t(c.Alpha) << 24 | 0x102030) << std::hex << c.Grey;
  }
}

TEST_F(LayeredFrameTest, EveryFrameStartsFromFreshCopies) {
  frame.Activate();
  const std::vector<TColor32> first(frame.Dib()->Bits(), frame.Dib()->Bits() + 8);
  frame.OnPaint = [](TObject*, PBitmap32 skin, PBitmap32 alpha) {
    (*skin)->Clear(TColor32::Argb(0xFFFF0000));
    (*alpha)->Clear(TColor32::Argb(0xFFFFFFFF));
  };
  frame.OnCompletePaint = [](TObject*, PBitmap32 skin) { (*skin)->Clear(TColor32::Argb(0xFF00FF00)); };
  frame.UpdateLayered();
  EXPECT_EQ(FramePixel(0, 0).Argb(), 0xFFFF0000u) << "what OnCompletePaint draws is not in its frame";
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
  for (int a = 0; a < 256; ++a) source.SetPixel(a, 0, TColor32::Argb(uint32_t(a) << 24 | 0x00405060));
  frame.Activate();
  for (int a = 0; a < 256; ++a) ASSERT_EQ(FramePixel(a, 0), frame.Skin()->Pixel(a, 0)) << a;
}

TEST_F(LayeredFrameTest, HandlerMayPutAnotherImageInPlaceOfACopy) {
  frame.Activate();
  struct TCase {
    TSize Size;
    uint32_t At00, At10;  // 0xAARRGGBB
  } cases[] = {
      {{4, 2}, 0x000000FF, 0xFF0000FF},  // its colours with the alpha copy's alpha
      {{2, 1}, 0x00000000, 0xFF000000},  // another size: it takes the alpha copy's size, all zero
  };
  for (const auto& c : cases) {
    frame.OnPaint = [&](TObject*, PBitmap32 skin, PBitmap32) {
      auto replacement = std::make_unique<TBitmap32>();
      replacement->SetSize(c.Size.Width, c.Size.Height);
      replacement->Clear(TColor32::Argb(0xFF0000FF));
      *skin = std::move(replacement);
    };
    frame.UpdateLayered();
    EXPECT_EQ(FramePixel(0, 0).Argb(), c.At00) << c.Size.Width;
    EXPECT_EQ(FramePixel(1, 0).Argb(), c.At10) << c.Size.Width;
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
  other.Clear(TColor32::Argb(0xFF00FF00));
  frame.SetBitmap(&other);
  frame.UpdateLayered();
  EXPECT_EQ(FramePixel(1, 0), kOpaque);
  frame.Resize({4, 2});
  EXPECT_EQ(FramePixel(1, 0).Argb(), 0xFF00FF00u);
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
  frame.Bitmap().Clear(TColor32::Argb(0xFF336699));
  frame.Bitmap().DrawMode = dmBlend;
  frame.SetAutoSize(false);
  frame.Activate();
  ASSERT_EQ(frame.Skin()->Width(), 24);
  // A resampled pixel is blended by the third case of the blend even when opaque:
  // each channel c becomes (c * 255 + 128) div 256.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(frame.Skin()->Pixel(x, y).Argb(), 0xFE336698u) << x << "," << y;
}

// A frame keeps its copies and restores only what the last frame drew; every frame must still
// equal, pixel for pixel, the one composed from fresh copies of the layers.
TEST(LayeredFrame, EveryFrameEqualsTheOneComposedFromFreshCopies) {
  TOffscreenLayeredFrame frame(nullptr, {0, 0});
  TBitmap32& source = frame.Bitmap();
  source.SetSize(64, 64);
  source.DrawMode = dmBlend;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      source.SetPixel(x, y, Color32(uint8_t(x * 4), uint8_t(y * 5), 90, uint8_t((x * y) % 256)));
  TBitmap32 overlay;  // transparent but for a band, as the glass is
  overlay.SetSize(64, 64);
  overlay.DrawMode = dmBlend;
  for (int y = 10; y < 30; ++y)
    for (int x = y; x < y + 12; ++x) overlay.SetPixel(x, y, Color32(255, 255, 255, uint8_t(x * 3)));

  // What frame k draws, on whichever pair of images it is given.
  auto paint = [&](int k, std::unique_ptr<TBitmap32>& skin, std::unique_ptr<TBitmap32>& alpha) {
    skin->LineAS(k % 50, 2, 60 - k % 30, 40, TColor32::Argb(0x7FFF0000));
    alpha->LineAS(k % 50, 2, 60 - k % 30, 40, TColor32::Argb(0xAFFFFFFF));
    TPolygon32 bar;
    bar.Antialiased = true;
    for (TFixedPoint p : {FixedPoint(30, 24), FixedPoint(34, 24), FixedPoint(34, 4), FixedPoint(30, 4)}) bar.Add(p);
    TAffineTransformation turn;
    turn.Rotate(32, 24, float(k * 37 % 360));
    bar.Transform(turn);
    bar.DrawFill(*skin, TColor32::Argb(0xFF000000));
    bar.DrawFill(*alpha, TColor32::Argb(0xAFFFFFFF));
    if (k % 3 == 0) {
      skin->Font.Color = TColor::Bgr(0x3030A0);
      skin->Textout(k % 20, 50, "www");  // rows that nothing else draws on
      skin->Font.Size = 14;              // a fresh copy has the layer's font again
    }
    if (k % 4 == 1) overlay.DrawTo(*skin);
    if (k % 5 == 2) alpha->SetPixel(k % 64, k % 64, TColor32::Argb(0xFF808080));
    if (k % 11 == 7) skin->Clear(TColor32::Argb(0xFF123456));
    if (k % 13 == 5) {
      auto replacement = std::make_unique<TBitmap32>();
      replacement->SetSize(64, 64);
      replacement->Clear(TColor32::Argb(0x80402010));
      skin = std::move(replacement);
    }
  };

  // The overlay that the frame lays over after the paint (as the clock lays the glass), in some
  // stretches of frames; its pixels change once while it is set.
  auto overlaid = [](int k) { return (k >= 23 && k < 46) || (k >= 76 && k < 94); };

  int k = 0;
  frame.OnPaint = [&](TObject*, PBitmap32 skin, PBitmap32 alpha) {
    paint(k, *skin, *alpha);
    frame.SetOverlay(overlaid(k) ? &overlay : nullptr);
  };
  const TLayeredAlphaPaintEvent completePaint = [&](TObject*, PBitmap32 skin) {
    if (k % 7 == 3) (*skin)->Clear(TColor32::Argb(0xFF00FF00));
  };
  frame.OnCompletePaint = completePaint;
  frame.Activate();
  const TRect whole{0, 0, 64, 64};
  for (k = 1; k < 120; ++k) {
    // Each of these composes and pushes a frame of its own, whole: new layers, a new opacity.
    if (k == 60) {
      frame.Resize({64, 64});  // the same size: the layers are rebuilt, the frame starts afresh
      EXPECT_EQ(frame.PushedRect(), whole) << "frame " << k;
    }
    if (k % 10 == 0) {
      frame.SetAlphaBlendValue(uint8_t(k));
      EXPECT_EQ(frame.PushedRect(), whole) << "frame " << k;
    }
    if (k == 34) overlay.SetPixel(40, 28, TColor32::Argb(0x30FFFFFF));  // other overlay pixels
    // Without OnCompletePaint the overlay goes on the way into the frame bitmap alone.
    frame.OnCompletePaint = k >= 50 && k < 110 ? nullptr : completePaint;
    const std::vector<TColor32> last(frame.Dib()->Bits(), frame.Dib()->Bits() + 64 * 64);
    frame.UpdateLayered();

    auto skin = std::make_unique<TBitmap32>();
    auto alpha = std::make_unique<TBitmap32>();
    skin->Assign(*frame.Skin());
    alpha->Assign(*frame.AlphaMask());
    paint(k, skin, alpha);
    if (overlaid(k)) overlay.DrawTo(*skin);
    IntensityToAlpha(*skin, *alpha);
    const TColor32* const bits = frame.Dib()->Bits();
    ASSERT_TRUE(std::equal(skin->Bits(), skin->Bits() + 64 * 64, bits)) << "frame " << k;

    // The push names every pixel that differs from the frame pushed before it; the whole frame
    // where the overlay is set, taken away or has other pixels.
    const TRect pushed = frame.PushedRect();
    if (k == 23 || k == 34 || k == 46 || k == 76 || k == 94) {
      EXPECT_EQ(pushed, whole) << "frame " << k;
    }
    const TChangedSpans& spans = frame.DirtySpans();
    for (int i = 0; i < 64 * 64; ++i) {
      const int x = i % 64, y = i / 64;
      if (bits[i] != last[size_t(i)]) {
        ASSERT_TRUE(x >= pushed.Left && x < pushed.Right && y >= pushed.Top && y < pushed.Bottom)
            << "frame " << k << ": pixel " << x << "," << y << " changed outside the pushed rectangle";
        ASSERT_TRUE(y >= spans.Top() && y < spans.Bottom() && x >= spans.Left(y) && x < spans.Right(y))
            << "frame " << k << ": pixel " << x << "," << y << " changed outside the dirty spans";
      }
    }
  }
}

TEST(LayeredFrame, PushNamesOnlyTheBoundsOfWhatChanged) {
  TOffscreenLayeredFrame frame(nullptr, {0, 0});
  frame.Bitmap().SetSize(40, 30);
  frame.Bitmap().Clear(TColor32::Argb(0x80102030));
  TPoint dot{5, 6};
  frame.OnPaint = [&](TObject*, PBitmap32 skin, PBitmap32) {
    (*skin)->SetPixel(dot.X, dot.Y, TColor32::Argb(0xFFFFFFFF));
  };
  frame.Activate();
  EXPECT_EQ(frame.PushedRect(), (TRect{0, 0, 40, 30})) << "the first frame goes whole";
  frame.UpdateLayered();
  EXPECT_EQ(frame.PushedRect(), TRect{}) << "the same dot again: nothing changed, nothing is named";
  dot = {20, 25};
  frame.UpdateLayered();
  EXPECT_EQ(frame.PushedRect(), (TRect{5, 6, 21, 26})) << "where the last frame drew and where this one does";
  // Row by row, only the two dots' pixels.
  const TChangedSpans& spans = frame.DirtySpans();
  EXPECT_EQ(spans.Top(), 6);
  EXPECT_EQ(spans.Bottom(), 26);
  EXPECT_EQ(spans.Left(6), 5);
  EXPECT_EQ(spans.Right(6), 6);
  EXPECT_GE(spans.Left(15), spans.Right(15)) << "a row between them has no span";
  EXPECT_EQ(spans.Left(25), 20);
  EXPECT_EQ(spans.Right(25), 21);
}

}  // namespace
