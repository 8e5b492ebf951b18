// The face's disc takes a press on Windows: the clock's real frames with HitDisc, held to the frames
// without it. Windows composes a layered window as BLENDFUNCTION says: each channel of the pushed
// (premultiplied) pixel scaled by SourceConstantAlpha k, then dst = src + dst * (1 - src.alpha);
// it lets a press through where the composed alpha is 0. Over every background each frame is
// composed both ways, in integers as GDI rounds ((x * y + 127) / 255) and in exact arithmetic, at
// each transparency level and each step of the fade-in.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/dial/OffscreenClock.h"
#include "assets/Form1Stream.h"

namespace {

// The window's opacities: the five transparency levels, then the fade-in's steps (10 upward in
// steps of 10, up to the last step below a level).
std::vector<int> Opacities() {
  std::vector<int> out = {255, 203, 153, 102, 51};
  for (int k = 10; k < 255; k += 10) out.push_back(k);
  return out;
}

constexpr TTimeOfDay kTime{10, 9, 37, 0};

struct TClockAt {
  TClockAt(int dpi, bool glass, int opacity, bool hitDisc) : clock(Form1Stream(), dpi) {
    clock.SetGlass(glass);
    clock.SetTime(kTime);
    clock.Frame().SetHitDisc(hitDisc);
    Show(opacity);
  }
  // The frame at another opacity (AFrameAfterOtherOpacitiesEqualsAFreshOne: the same as a fresh
  // clock's).
  void Show(int opacity) {
    clock.Frame().SetAlphaBlendValue(uint8_t(opacity));
    clock.Render();
  }
  TColor32 Pixel(int x, int y) {
    TFrameTarget& dib = *clock.Frame().Dib();
    return dib.Bits()[size_t(y) * size_t(dib.Width()) + size_t(x)];
  }
  TOffscreenClock clock;
};

int Scaled(int value, int k) { return (value * k + 127) / 255; }

// One channel of the composed pixel, as GDI computes it and exactly.
int ComposedInIntegers(int colour, int alpha, int k, int beneath) {
  return std::min(255, Scaled(colour, k) + (beneath * (255 - Scaled(alpha, k)) + 127) / 255);
}
double ComposedExactly(int colour, int alpha, int k, int beneath) {
  return std::min(255.0, colour * k / 255.0 + beneath * (1 - alpha * k / (255.0 * 255.0)));
}

bool InDisc(const TChangedSpans& disc, int x, int y) { return x >= disc.Left(y) && x < disc.Right(y); }

TEST(HitDisc, TheDiscIsTheFaceWithItsClearInteriorAndNotTheCorners) {
  for (int dpi : {96, 192}) {
    TOffscreenClock clock(Form1Stream(), dpi);
    const TBitmap32& mask = *clock.Frame().AlphaMask();
    const TChangedSpans& disc = clock.Frame().DiscSpans();
    const int side = mask.Width(), middle = side / 2;
    ASSERT_EQ(disc.Height(), side);
    int clearInside = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const bool transparent = (mask.Pixel(x, y).Argb() & 0xFFFFFF) == 0;
        // Every pixel the face covers lies in the disc; outside it the face leaves nothing.
        if (!transparent) EXPECT_TRUE(InDisc(disc, x, y)) << x << "," << y << " at " << dpi;
        if (transparent && InDisc(disc, x, y)) ++clearInside;
      }
    // The ring's clear interior is in it, the centre included, and the square's corners are not.
    EXPECT_GT(clearInside, side * side / 3) << dpi;
    EXPECT_TRUE(InDisc(disc, middle, middle)) << dpi;
    EXPECT_EQ(mask.Pixel(middle, middle - side / 4).Argb() & 0xFFFFFF, 0u) << "the face's interior is clear";
    for (auto [x, y] : {std::pair{0, 0}, {side - 1, 0}, {0, side - 1}, {side - 1, side - 1}, {4, 4}})
      EXPECT_FALSE(InDisc(disc, x, y)) << x << "," << y << " at " << dpi;
  }
}

TEST(HitDisc, DiscPixelsTakeAClickAndNoComposedPixelMovesByMoreThanOneLevel) {
  for (int dpi : {96, 192})
    for (bool glass : {true, false}) {
      TClockAt plain(dpi, glass, 255, false), hit(dpi, glass, 255, true);
      for (int k : Opacities()) {
        const std::string where =
            std::to_string(dpi) + " dpi, glass " + std::to_string(glass) + ", opacity " + std::to_string(k);
        plain.Show(k);
        hit.Show(k);
        const TChangedSpans& disc = hit.clock.Frame().DiscSpans();
        const int side = hit.clock.Frame().Dib()->Width();
        const int least = TLayeredFrame::MinimalHitAlpha(uint8_t(k));
        // The least alpha: composed at this opacity it is 1, one less would be 0.
        ASSERT_EQ(Scaled(least, k), 1) << where;
        ASSERT_EQ(Scaled(least - 1, k), 0) << where;
        // Each channel of a pixel with its alpha, without and with the raise: the pairs to compose,
        // each once (the raised alpha is the least one or the pixel's own).
        std::vector<bool> seen(256 * 256 * 2);
        std::vector<std::array<int, 3>> pairs;
        int raised = 0, wrong = 0;
        for (int y = 0; y < side; ++y)
          for (int x = 0; x < side; ++x) {
            const TColor32 p = plain.Pixel(x, y), h = hit.Pixel(x, y);
            const int a = AlphaComponent(p), b = AlphaComponent(h);
            // The colour is kept; the alpha is raised to the least one within the disc only.
            const bool expected =
                (h.Argb() & 0xFFFFFF) == (p.Argb() & 0xFFFFFF) && b == (InDisc(disc, x, y) ? std::max(a, least) : a);
            if (!expected && wrong++ < 5)
              ADD_FAILURE() << where << ": pixel " << x << "," << y << " is 0x" << std::hex << h.Argb()
                            << " where the frame without the disc has 0x" << p.Argb();
            if (InDisc(disc, x, y) && Scaled(b, k) == 0 && wrong++ < 5)
              ADD_FAILURE() << where << ": disc pixel " << x << "," << y << " composes to alpha 0";
            if (b != a) ++raised;
            for (int c : {RedComponent(p), GreenComponent(p), BlueComponent(p)})
              if (!seen[size_t((c * 256 + a) * 2 + (b != a))]) {
                seen[size_t((c * 256 + a) * 2 + (b != a))] = true;
                pairs.push_back({c, a, b});
              }
          }
        EXPECT_EQ(wrong, 0) << where;
        EXPECT_GT(raised, side * side / 3) << where << ": the clear interior is raised";
        for (auto [x, y] : {std::pair{0, 0}, {side - 1, side - 1}})
          EXPECT_EQ(hit.Pixel(x, y).Argb() >> 24, 0u) << where;
        // Composed over every background, with and without the raise.
        int worstInteger = 0;
        double worstExact = 0;
        for (auto [c, a, b] : pairs)
          for (int beneath = 0; beneath < 256; ++beneath) {
            worstInteger = std::max(
                worstInteger, std::abs(ComposedInIntegers(c, b, k, beneath) - ComposedInIntegers(c, a, k, beneath)));
            worstExact =
                std::max(worstExact, std::abs(ComposedExactly(c, b, k, beneath) - ComposedExactly(c, a, k, beneath)));
          }
        EXPECT_LE(worstInteger, 1) << where;
        EXPECT_LE(worstExact, 1.0) << where;
      }
    }
}

// The raise follows the opacity: a frame at an opacity after frames at others (the fade-in, then a
// transparency chosen) is the frame of a clock that showed that opacity alone.
TEST(HitDisc, AFrameAfterOtherOpacitiesEqualsAFreshOne) {
  TOffscreenClock clock(Form1Stream());
  clock.SetGlass(true);
  clock.SetTime(kTime);
  clock.Frame().SetHitDisc(true);
  for (int k : {0, 10, 20, 30, 200, 203, 51, 255, 102}) {
    clock.Frame().SetAlphaBlendValue(uint8_t(k));
    clock.Render();
    TClockAt fresh(kBaseDpi, true, k, true);
    TFrameTarget& dib = *clock.Frame().Dib();
    const size_t pixels = size_t(dib.Width()) * size_t(dib.Height());
    size_t differing = 0;
    for (size_t i = 0; i < pixels; ++i) differing += dib.Bits()[i] != fresh.clock.Frame().Dib()->Bits()[i];
    EXPECT_EQ(differing, 0u) << "opacity " << k;
  }
}

}  // namespace
