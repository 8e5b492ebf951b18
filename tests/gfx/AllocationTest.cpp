// A clock draws a frame every second all day: once warmed up, the frame's drawing operations
// must not touch the heap. Counted by replacing the global operator new for this test program
// (tests/support/AllocationCounter.cpp).
#include <gtest/gtest.h>

#include "gfx/Filters.h"
#include "gfx/Polygon32.h"
#include "tests/gfx/HourBar.h"
#include "tests/support/AllocationCounter.h"

namespace {

// One frame's worth of the operations the clock uses, on layers of the window's size.
void DrawFrame(TBitmap32& skin, TBitmap32& alpha, const TBitmap32& skinSource, const TBitmap32& alphaSource,
               const TBitmap32& glass, TPolygonCoverage& bar, float angle) {
  alpha.Assign(alphaSource);
  skin.Assign(skinSource);
  for (TBitmap32* layer : {&skin, &alpha}) {
    layer->Font.Name = "Arial";
    layer->Font.Size = 8;
    const int w = layer->TextWidth("www.example.com"), h = layer->TextHeight("www.example.com");
    layer->Font.Color = TColor::Bgr(layer == &skin ? 0x0000FF : 0xA0A0A0);
    layer->Textout(98 - w / 2, 128 - h / 2, "www.example.com");
    HourBar(angle).DrawFill(*layer, TColor32::Argb(0xAFFFFFFF), bar);
    layer->LineAS(89, 103, 164, 60, TColor32::Argb(0x7FFF0000));
  }
  glass.DrawTo(skin);
  IntensityToAlpha(skin, alpha);
  AlphaToGrayscale(alpha, skin);
}

TEST(Allocation, SteadyFramesAllocateNothing) {
  TBitmap32 skinSource, alphaSource, glass, skin, alpha;
  for (TBitmap32* b : {&skinSource, &alphaSource, &glass}) b->SetSize(196, 196);
  skinSource.Clear(TColor32::Argb(0x80404040));
  alphaSource.Clear(TColor32::Argb(0xFF808080));
  glass.DrawMode = dmBlend;
  for (int i = 0; i < 196 * 196; i += 7) glass.Bits()[i] = TColor32::Argb(0x47FFFFFF);
  TPolygonCoverage bar;  // kept from frame to frame, as the clock keeps one for each hand
  DrawFrame(skin, alpha, skinSource, alphaSource, glass, bar, 55);  // warm-up: buffers, fonts, glyphs

  const uint64_t probe = HeapAllocationCount();
  static int* volatile sink;
  sink = new int(1);
  delete sink;
  ASSERT_EQ(HeapAllocationCount() - probe, 1u) << "the counter sees allocations";

  const uint64_t before = HeapAllocationCount();
  DrawFrame(skin, alpha, skinSource, alphaSource, glass, bar, 58);  // the hand has moved: swept again
  EXPECT_EQ(HeapAllocationCount() - before, 0u);
}

}  // namespace
