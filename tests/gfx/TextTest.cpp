// Text through the platform's engine: GDI when built for Windows (run under wine64), FreeType
// natively. Both must measure and draw the clock's dial text alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "gfx/Bitmap32.h"

namespace {

constexpr const char* kText = "www.example.com";
constexpr TColor32 kGround = TColor32::Argb(0x12345678);

// An image of w x h pixels of kGround, with the dial text's font.
struct TCanvas : TBitmap32 {
  TCanvas(int w, int h) {
    SetSize(w, h);
    Clear(kGround);
    Font.Name = "Arial";
    Font.Size = 8;
    Font.Style = 0;
  }
};

TEST(Text, ExtentOfTheDialText) {
  TCanvas b(1, 1);
  const TSize extent = b.TextExtent(kText);
  EXPECT_NEAR(extent.Width, 92, 1);
  EXPECT_NEAR(extent.Height, 12, 1);
  EXPECT_EQ(b.TextWidth(kText), extent.Width);
  EXPECT_EQ(b.TextHeight(kText), extent.Height);
}

TEST(Text, ExtentFollowsTextAndFont) {
  TCanvas b(1, 1);
  const TSize w = b.TextExtent("w"), ww = b.TextExtent("ww"), empty = b.TextExtent("");
  EXPECT_GT(w.Width, 0);
  EXPECT_EQ(ww.Width, 2 * w.Width);  // whole-pixel advances, no kerning
  EXPECT_EQ(empty.Width, 0);
  EXPECT_EQ(empty.Height, w.Height);
  b.Font.Size = 16;
  const TSize big = b.TextExtent(kText);
  EXPECT_NEAR(big.Width, 2 * 92, 8);
  EXPECT_NEAR(big.Height, 2 * 12, 2);
  b.Font.Size = 8;
  b.Font.Style = fsBold;
  EXPECT_GT(b.TextWidth(kText), 92);
}

// A pixel height in place of the points: 11 pixels is 8 points at 96 dots per inch exactly, in
// extent and in every pixel drawn; 22 pixels, the dial text at 200 %, is twice as large.
TEST(Text, PixelHeightTakesThePlaceOfThePoints) {
  TCanvas points(120, 20), pixels(120, 20);
  pixels.Font.Height = 11;
  EXPECT_EQ(pixels.TextExtent(kText), points.TextExtent(kText));
  points.Textout(4, 2, kText);
  pixels.Textout(4, 2, kText);
  EXPECT_TRUE(std::equal(points.Bits(), points.Bits() + 120 * 20, pixels.Bits()));
  pixels.Font.Height = 22;
  const TSize doubled = pixels.TextExtent(kText);
  EXPECT_NEAR(doubled.Width, 2 * 92, 8);
  EXPECT_NEAR(doubled.Height, 2 * 12, 2);
}

TEST(Text, NonAsciiTextIsMeasuredByCharacter) {
  TCanvas b(1, 1);
  // "é" is two bytes of UTF-8 but one character, about as wide as "e".
  EXPECT_NEAR(b.TextWidth("\xC3\xA9"), b.TextWidth("e"), 1);
}

struct TChanges {
  int Changed = 0, FontColoured = 0, Strong = 0, Outside = 0, OffRange = 0, AlphaOnly = 0;
};

// What Textout did to a canvas that held kGround everywhere: changed pixels inside and outside the
// cell, pixels of exactly the font colour, pixels at least halfway to it in every channel, and
// channels that left the range between the ground and the font colour. GDI's hinting of small
// sizes may draw a glyph a few pixels wider than its advance (seen at the last "m"), so there
// the cell is widened by that overhang; FreeType's glyphs stay within their advances.
TChanges Inspect(const TBitmap32& b, TRect cell, TColor32 color) {
#if defined(_WIN32)
  const int overhang = cell.Height() / 2;
  cell.Left -= overhang;
  cell.Right += overhang;
#endif
  TChanges c;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const uint32_t p = b.Pixel(x, y).Argb(), ground = kGround.Argb(), font = color.Argb();
      if (p == ground) continue;
      const bool inside = x >= cell.Left && x < cell.Right && y >= cell.Top && y < cell.Bottom;
      if (!inside) ++c.Outside;
      if ((p & 0xFFFFFF) == (ground & 0xFFFFFF)) ++c.AlphaOnly;
      ++c.Changed;
      if ((p & 0xFFFFFF) == (font & 0xFFFFFF)) ++c.FontColoured;
      bool strong = true;
      for (int shift = 0; shift < 24; shift += 8) {
        const int v = (p >> shift) & 0xFF, g = (ground >> shift) & 0xFF, f = (font >> shift) & 0xFF;
        if (v < std::min(g, f) || v > std::max(g, f)) ++c.OffRange;
        if (2 * std::abs(v - g) < std::abs(f - g)) strong = false;
      }
      c.Strong += strong;
    }
  return c;
}

TEST(Text, TextoutDrawsGlyphsInTheFontColourInsideTheCellOnly) {
  TCanvas b(120, 30);
  b.Font.Color = clRed;
  const TSize extent = b.TextExtent(kText);
  b.Textout(10, 7, kText);
  const TChanges c = Inspect(b, {10, 7, 10 + extent.Width, 7 + extent.Height}, Color32(clRed));
  EXPECT_GT(c.Changed, 100);
  EXPECT_GE(c.FontColoured, 1) << "glyph pixels carry the font colour";
  EXPECT_GT(c.Strong, 40) << "glyph pixels carry the font colour";
  EXPECT_EQ(c.Outside, 0) << "only the text cell (and its glyphs' overhang) changes";
  EXPECT_EQ(c.OffRange, 0) << "glyph edges mix the font colour with what lies beneath";
  EXPECT_EQ(c.AlphaOnly, 0) << "the background is left as it is";
  EXPECT_LT(c.Changed, extent.Width * extent.Height / 2) << "transparent background";
}

TEST(Text, GreyTextOnTheAlphaLayer) {
  // The dial text on the alpha layer: grey 160 over black.
  TBitmap32 b;
  b.SetSize(120, 30);
  b.Clear(TColor32::Argb(0xFF000000));
  b.Font.Color = TColor::Bgr(0xA0A0A0);
  b.Textout(3, 2, kText);
  int full = 0, strong = 0;
  for (int i = 0; i < 120 * 30; ++i) {
    const TColor32 p = b.Bits()[i];
    EXPECT_LE(RedComponent(p), 0xA0);
    full += (p.Argb() & 0xFFFFFF) == 0xA0A0A0;
    strong += RedComponent(p) >= 0x50 && GreenComponent(p) >= 0x50 && BlueComponent(p) >= 0x50;
  }
  EXPECT_GE(full, 1);
  EXPECT_GT(strong, 40);
}

TEST(Text, ClippedTextMatchesTheUnclippedPart) {
  TCanvas big(140, 40), small(40, 8);
  big.Font.Color = TColor::Bgr(0x00FF8000);
  small.Font.Color = TColor::Bgr(0x00FF8000);
  big.Textout(20, 10, kText);     // the text wholly inside
  small.Textout(-30, -4, kText);  // the same text, cut off on the left, top and right
  int changed = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 40; ++x) {
      EXPECT_EQ(small.Pixel(x, y), big.Pixel(x + 50, y + 14)) << x << "," << y;
      changed += small.Pixel(x, y) != kGround;
    }
  EXPECT_GT(changed, 10);

  TCanvas untouched(40, 8);
  untouched.Textout(500, 500, kText);  // wholly outside: nothing changes
  untouched.Textout(-500, 2, kText);
  untouched.Textout(10, -20, kText);
  untouched.Textout(INT_MAX, INT_MAX, kText);
  untouched.Textout(INT_MIN, INT_MIN, kText);
  for (int i = 0; i < 40 * 8; ++i) EXPECT_EQ(untouched.Bits()[i], kGround) << i;
  TBitmap32 empty;
  empty.Textout(0, 0, kText);
  EXPECT_TRUE(empty.Empty());
}

}  // namespace
