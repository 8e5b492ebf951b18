// A drawing done again over the same pixels is copied back instead of drawn, with the drawing's
// own pixels; anything else beneath it, or a drawing forgotten, draws afresh.
#include <gtest/gtest.h>

#include <algorithm>

#include "gfx/DrawingReplay.h"

namespace {

constexpr int kW = 120, kH = 30;

// Two layers of one ground each, with the dial text's font.
struct TLayers {
  TBitmap32 Skin, Alpha;
  explicit TLayers(TColor32 ground = TColor32::Argb(0x80404040)) {
    for (TBitmap32* b : {&Skin, &Alpha}) {
      b->SetSize(kW, kH);
      b->Clear(ground);
      b->Font.Name = "Arial";
      b->Font.Size = 8;
    }
    Alpha.Clear(TColor32::Argb(0xFF000000));
  }
  bool operator==(const TLayers& o) const {
    return std::equal(Skin.Bits(), Skin.Bits() + kW * kH, o.Skin.Bits()) &&
           std::equal(Alpha.Bits(), Alpha.Bits() + kW * kH, o.Alpha.Bits());
  }
};

// Text on both layers, the way the dial draws it, counting the times it is drawn for real.
struct TTextDrawing {
  int Drawn = 0;
  void operator()(TLayers& l) {
    ++Drawn;
    l.Skin.Font.Color = TColor::Bgr(0x0000FF);
    l.Skin.Textout(10, 8, "www.example.com");
    l.Alpha.Font.Color = TColor::Bgr(0xA0A0A0);
    l.Alpha.Textout(10, 8, "www.example.com");
  }
};

TEST(DrawingReplay, TheSameDrawingOverTheSamePixelsIsCopiedBackExactly) {
  TLayers expected;
  TTextDrawing reference;
  reference(expected);

  TDrawingReplay replay;
  TTextDrawing text;
  for (int frame = 0; frame < 3; ++frame) {
    TLayers layers;
    TChangedSpans skinChanges;
    skinChanges.Reset(kH);
    layers.Skin.TrackChanges(&skinChanges);
    replay.Draw(layers.Skin, layers.Alpha, [&] { text(layers); });
    EXPECT_EQ(replay.Replayed(), frame > 0);
    EXPECT_TRUE(layers == expected) << "frame " << frame;
    // What was put back is reported as drawing reports it: the rows of the glyphs.
    EXPECT_FALSE(skinChanges.Empty());
    EXPECT_LE(skinChanges.Top(), 8 + 3);
    layers.Skin.TrackChanges(nullptr);
  }
  EXPECT_EQ(text.Drawn, 1);
}

// Each way the kept pixels could be wrong makes it draw afresh, with the drawing's own result.
TEST(DrawingReplay, DrawsAfreshWhereTheKeptPixelsWouldBeWrong) {
  struct TCase {
    const char* Name;
    void (*Change)(TLayers&, TDrawingReplay&);
  };
  const TCase cases[] = {
      {"a pixel beneath the text changed on the colour layer",
       [](TLayers& l, TDrawingReplay&) { l.Skin.SetPixel(14, 12, TColor32::Argb(0xFF00FF00)); }},
      {"a pixel beneath the text changed on the alpha layer",
       [](TLayers& l, TDrawingReplay&) { l.Alpha.SetPixel(40, 14, TColor32::Argb(0xFF808080)); }},
      {"another ground", [](TLayers& l, TDrawingReplay&) { l.Skin.Clear(TColor32::Argb(0xFF102030)); }},
      {"the drawing forgotten", [](TLayers&, TDrawingReplay& r) { r.Forget(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDrawingReplay replay;
    TTextDrawing text;
    TLayers first;
    replay.Draw(first.Skin, first.Alpha, [&] { text(first); });

    TLayers layers, expected;
    c.Change(layers, replay);
    c.Change(expected, replay);
    replay.Draw(layers.Skin, layers.Alpha, [&] { text(layers); });
    TTextDrawing reference;
    reference(expected);
    EXPECT_FALSE(replay.Replayed());
    EXPECT_EQ(text.Drawn, 2);
    EXPECT_TRUE(layers == expected);
  }
}

TEST(DrawingReplay, ImagesOfAnotherSizeAreDrawnOn) {
  TDrawingReplay replay;
  TTextDrawing text;
  TLayers first;
  replay.Draw(first.Skin, first.Alpha, [&] { text(first); });
  TLayers larger;
  larger.Skin.SetSize(kW + 1, kH);
  larger.Alpha.SetSize(kW + 1, kH);
  replay.Draw(larger.Skin, larger.Alpha, [&] { text(larger); });
  EXPECT_FALSE(replay.Replayed());
  EXPECT_EQ(text.Drawn, 2);
}

// A drawing that changes nothing is kept as nothing, and put back as nothing.
TEST(DrawingReplay, ADrawingThatChangesNothingIsReplayedAsNothing) {
  TDrawingReplay replay;
  int drawn = 0;
  for (int frame = 0; frame < 2; ++frame) {
    TLayers layers, untouched;
    TChangedSpans changes;
    changes.Reset(kH);
    layers.Skin.TrackChanges(&changes);
    replay.Draw(layers.Skin, layers.Alpha, [&] { ++drawn; });
    EXPECT_TRUE(layers == untouched);
    EXPECT_TRUE(changes.Empty());
    layers.Skin.TrackChanges(nullptr);
  }
  EXPECT_EQ(drawn, 1);
}

}  // namespace
