// The clock's drawing: the hands' geometry for given times, the second-hand line's pixels, the
// opacity each element leaves, the glass and the dial text.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "app/dial/ClockDial.h"
#include "app/dial/OffscreenClock.h"
#include "assets/Form1Stream.h"
#include "gfx/Filters.h"

namespace {

constexpr TColor32 kWhite = TColor32::Argb(0xFFFFFFFF);

// The drawing on blank layers (transparent black skin, black alpha), so that each element's own
// pixels can be read. The routines are called as the paint handler calls them.
class TDialProbe : public TClockDial {
 public:
  TDialProbe() { Reset(); }

  void Reset() {
    Skin = std::make_unique<TBitmap32>();
    Skin->SetSize(196, 196);
    Alpha = std::make_unique<TBitmap32>();
    Alpha->SetSize(196, 196);
    Alpha->Clear(TColor32::Argb(0xFF000000));
  }

  void Paint(TTimeOfDay time) {
    Reset();
    LocalTime = [time] { return time; };
    DrawFrame(nullptr, &Skin, &Alpha);
  }

  void Hand(int width, double angle) {
    Reset();
    DrawHand(&Skin, &Alpha, 98, 98, width == 7 ? 53 : 76, 10, width, angle, kWhite, FBar);
  }

  uint8_t Opacity(int x, int y) const { return BlueComponent(Alpha->Pixel(x, y)); }

  std::unique_ptr<TBitmap32> Skin, Alpha;

 protected:
  TPolygonCoverage FBar;

  TSize DialSize() const override { return {196, 196}; }
  TBitmap32List* GlassImages() const override { return nullptr; }
};

bool SameImage(const TBitmap32& a, const TBitmap32& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Bits(), a.Bits() + a.Width() * a.Height(), b.Bits());
}

TEST(ClockDial, HourBarAtThreeOClockLiesBetweenItsCorners) {
  // Corners (88, 102), (88, 94), (151, 94), (151, 102): pixels x 88..150, y 94..101.
  TDialProbe dial;
  dial.Hand(7, 270);
  struct TCase {
    int X, Y;
    uint8_t Opacity;
  } cases[] = {{88, 94, 255}, {150, 94, 255}, {88, 101, 255}, {150, 101, 255}, {120, 98, 255},
               {87, 98, 0},   {151, 98, 0},   {120, 93, 0},   {120, 102, 0}};
  for (const auto& c : cases) EXPECT_EQ(AlphaComponent(dial.Skin->Pixel(c.X, c.Y)), c.Opacity) << c.X << "," << c.Y;
  EXPECT_NEAR(dial.Opacity(120, 98), 174.5, 0.5) << "white at alpha 175 over black";
}

TEST(ClockDial, BarsAndLinesAtThreeOClock) {
  struct TCase {
    int Width;
    double Angle;
    TRect Drawn;  // every pixel inside fully covered, every pixel around untouched
  } cases[] = {
      {5, 360, {96, 22, 100, 108}},  // minute bar upright
      {1, 360, {98, 23, 99, 109}},   // second hand: from (98, 108) up to, not including, (98, 22)
      {7, 360, {94, 45, 102, 108}},  // hour bar at 12 o'clock (00:00:00 and 12:00:00)
      {1, 180, {98, 88, 99, 174}},   // second hand at 30 s: (98, 88) down to y 173
      {1, 270, {88, 98, 174, 99}},   // second 15: x 88 to 173
      {1, 90, {23, 98, 109, 99}},    // second 45: x 23 to 108
  };
  TDialProbe dial;
  for (const auto& c : cases) {
    dial.Hand(c.Width, c.Angle);
    for (int y = c.Drawn.Top - 1; y <= c.Drawn.Bottom; ++y)
      for (int x = c.Drawn.Left - 1; x <= c.Drawn.Right; ++x) {
        const bool inside = x >= c.Drawn.Left && x < c.Drawn.Right && y >= c.Drawn.Top && y < c.Drawn.Bottom;
        ASSERT_EQ(AlphaComponent(dial.Skin->Pixel(x, y)), inside ? 255 : 0)
            << "width " << c.Width << " angle " << c.Angle << " at " << x << "," << y;
      }
  }
}

TEST(ClockDial, SlantedSecondHandsStartAtTheTailAndStopBeforeTheTip) {
  struct TCase {
    int Second;
    TPoint Tail, Tip;
  } cases[] = {{10, {89, 103}, {164, 60}}, {53, {105, 105}, {47, 42}}, {20, {89, 93}, {164, 136}}};
  TDialProbe dial;
  for (const auto& c : cases) {
    dial.Hand(1, 360 - c.Second / 60.0 * 360);
    EXPECT_EQ(dial.Skin->Pixel(c.Tail.X, c.Tail.Y), kWhite) << c.Second << " s: the start pixel is drawn in full";
    EXPECT_EQ(dial.Skin->Pixel(c.Tip.X, c.Tip.Y).Argb(), 0u) << c.Second << " s: the end pixel is not drawn";
    // Nothing before the tail or at the tip along the major axis: the line runs from the one to
    // just short of the other.
    const bool alongX = std::abs(c.Tip.X - c.Tail.X) >= std::abs(c.Tip.Y - c.Tail.Y);
    const int step = alongX ? (c.Tip.X > c.Tail.X ? 1 : -1) : (c.Tip.Y > c.Tail.Y ? 1 : -1);
    bool reachesLastStep = false;
    for (int i = 0; i < 196; ++i) {
      const TPoint before = alongX ? TPoint{c.Tail.X - step, i} : TPoint{i, c.Tail.Y - step};
      const TPoint atTip = alongX ? TPoint{c.Tip.X, i} : TPoint{i, c.Tip.Y};
      const TPoint lastStep = alongX ? TPoint{c.Tip.X - step, i} : TPoint{i, c.Tip.Y - step};
      EXPECT_EQ(dial.Skin->Pixel(before.X, before.Y).Argb(), 0u) << c.Second << " s at " << before.X << "," << before.Y;
      EXPECT_EQ(dial.Skin->Pixel(atTip.X, atTip.Y).Argb(), 0u) << c.Second << " s at " << atTip.X << "," << atTip.Y;
      reachesLastStep |= dial.Skin->Pixel(lastStep.X, lastStep.Y) != TColor32{};
    }
    EXPECT_TRUE(reachesLastStep) << c.Second << " s: the line reaches the step before its tip";
  }
}

TEST(ClockDial, FramesThatShowTheSameHandsAreEqual) {
  struct TCase {
    TTimeOfDay A, B;
  } cases[] = {
      {{3, 0, 0, 0}, {15, 0, 0, 0}},
      {{10, 10, 10, 0}, {10, 10, 10, 999}},
      {{0, 0, 0, 0}, {12, 0, 0, 0}},
  };
  TDialProbe a, b;
  for (const auto& c : cases) {
    a.Paint(c.A);
    b.Paint(c.B);
    EXPECT_TRUE(SameImage(*a.Skin, *b.Skin) && SameImage(*a.Alpha, *b.Alpha)) << c.A.Hour << ":" << c.A.Minute;
  }
  a.Paint({10, 10, 10, 0});
  b.Paint({10, 10, 11, 0});
  EXPECT_FALSE(SameImage(*a.Skin, *b.Skin)) << "a second later the hands have moved";
}

TEST(ClockDial, HourHandAtTenPastTenPointsToTen) {
  // Hour angle 55: the bar runs from the centre towards the upper left; its tip corners lie near
  // (52.3, 70.9) and (56.9, 64.3).
  TDialProbe dial;
  dial.Hand(7, 55);
  struct TCase {
    int X, Y;
    uint8_t Alpha;
  } cases[] = {
      {57, 69, 255},  // on the axis, 3 pixels inside the tip
      {81, 86, 255},  // on the axis, 20 pixels from the centre
      {52, 66, 0},    // 2 pixels beyond the tip
      {84, 81, 0},    // beside the bar, 6 pixels off its axis
  };
  for (const auto& c : cases) EXPECT_EQ(AlphaComponent(dial.Skin->Pixel(c.X, c.Y)), c.Alpha) << c.X << "," << c.Y;
}

// The real clock: artwork, composition and drawing.
class RealClockTest : public ::testing::Test {
 protected:
  TColor32 Frame(int x, int y) { return clock.Frame().Dib()->Bits()[y * 196 + x]; }
  std::vector<TColor32> FrameCopy() {
    const TColor32* bits = clock.Frame().Dib()->Bits();
    return {bits, bits + 196 * 196};
  }
  void Render(TTimeOfDay time) {
    clock.SetTime(time);
    clock.Render();
  }

  TOffscreenClock clock{Form1Stream()};
};

TEST_F(RealClockTest, HandOpacityOverTheDialAndOverTheMarks) {
  clock.SetGlass(false);
  Render({3, 0, 0, 0});
  EXPECT_NEAR(AlphaComponent(Frame(130, 98)), 175, 1) << "hour hand over the transparent dial";
  EXPECT_EQ(Frame(130, 98).Argb() & 0xFFFFFF, 0u) << "black hands";
  EXPECT_EQ(AlphaComponent(Frame(97, 26)), 255) << "minute hand over the 12 o'clock mark";
  EXPECT_EQ(Frame(97, 26).Argb() & 0xFFFFFF, 0u);
  Render({3, 0, 30, 0});  // the second hand points down, alone below the text
  EXPECT_NEAR(RedComponent(Frame(98, 150)), 127, 2) << "second hand over the black dial: half red";
  EXPECT_NEAR(AlphaComponent(Frame(98, 150)), 175, 1);
}

TEST_F(RealClockTest, GlassChangesColoursButNoAlpha) {
  Render({10, 10, 10, 0});
  clock.SetGlass(false);
  clock.Render();
  const auto plain = FrameCopy();
  clock.SetGlass(true);
  clock.Render();
  const auto glass = FrameCopy();
  int changed = 0;
  for (int y = 0; y < 196; ++y)
    for (int x = 0; x < 196; ++x) {
      const TColor32 p = plain[y * 196 + x], g = glass[y * 196 + x];
      ASSERT_EQ(AlphaComponent(p), AlphaComponent(g)) << x << "," << y;
      if (p != g) {
        ++changed;
        ASSERT_TRUE(x >= 16 && x <= 121 && y >= 17 && y <= 170) << "glass outside its area at " << x << "," << y;
        ASSERT_GE(RedComponent(g), RedComponent(p)) << "the glass only lightens";
      }
    }
  EXPECT_GT(changed, 3000);
}

TEST_F(RealClockTest, DialTextCarriesItsColourAtOpacity160AndMoreUnderAHand) {
  // The text cell around (98, 128); at 00:00:00 every hand points up, clear of it.
  const TRect cell{40, 116, 156, 141};
  clock.SetGlass(false);
  clock.SetTextColor(TColor::Bgr(0x101070));
  Render({0, 0, 0, 0});
  std::vector<int> textAlpha;
  int inked = 0, full = 0;
  for (int y = cell.Top; y < cell.Bottom; ++y)
    for (int x = cell.Left; x < cell.Right; ++x) {
      const TColor32 p = Frame(x, y);
      textAlpha.push_back(AlphaComponent(p));
      inked += AlphaComponent(p) > 0;
      EXPECT_LE(AlphaComponent(p), 160) << x << "," << y;
      if (AlphaComponent(p) == 160) {
        ++full;
        EXPECT_EQ(p.Argb() & 0xFFFFFF, 0x701010u)
            << "a fully covered glyph pixel has the text colour at " << x << "," << y;
      }
    }
  EXPECT_GT(inked, 100);
  EXPECT_GT(full, 0);

  // At 06:00:00 the hour hand points down across the text: where it covers a pixel fully, the
  // pixel's opacity t rises to t + (255 - t) x 175 / 255, about 225 over a full glyph pixel.
  Render({6, 0, 0, 0});
  for (int y = cell.Top; y < cell.Bottom; ++y)
    for (int x = 95; x < 101; ++x) {
      const int t = textAlpha[size_t((y - cell.Top) * cell.Width() + (x - cell.Left))];
      EXPECT_NEAR(AlphaComponent(Frame(x, y)), t + (255 - t) * 175 / 255.0, 2) << x << "," << y;
    }
}

// The clock at a display scale: its measures at 125, 150, 200 and 300 %, worked out by hand from
// round(m x s), halves up (hand lengths 53 and 76, tail 10, hour bar 8 pixels wide).
struct TScaledMeasures {
  int Dpi, Side, Centre, HourLength, Tail, HourHalfWidth, SecondLength;
};
constexpr TScaledMeasures kScaled[] = {
    {96, 196, 98, 53, 10, 4, 76},     {120, 245, 122, 66, 13, 5, 95},    {144, 294, 147, 80, 15, 6, 114},
    {192, 392, 196, 106, 20, 8, 152}, {288, 588, 294, 159, 30, 12, 228},
};

class TScaledClock : public TOffscreenClock {
 public:
  explicit TScaledClock(int dpi) : TOffscreenClock(Form1Stream(), dpi) {}
  TColor32 At(int x, int y) { return Frame().Dib()->Bits()[y * Frame().Dib()->Width() + x]; }
  uint8_t Opacity(int x, int y) { return AlphaComponent(At(x, y)); }
  int Side() { return Frame().Dib()->Width(); }
};

// The clock at each scale, its artwork drawn once for all the tests; each test sets the time and
// the glass it draws with.
TScaledClock& ClockAt(int dpi) {
  static std::map<int, std::unique_ptr<TScaledClock>> clocks;
  auto& clock = clocks[dpi];
  if (!clock) clock = std::make_unique<TScaledClock>(dpi);
  return *clock;
}

TEST(ScaledClock, HandsAtTheirScaledPlaces) {
  for (const auto& m : kScaled) {
    SCOPED_TRACE(::testing::Message() << m.Dpi << " dpi");
    TScaledClock& clock = ClockAt(m.Dpi);
    clock.SetGlass(false);
    clock.SetTime({3, 0, 15, 0});  // the hour bar and the second hand point right
    clock.Render();
    ASSERT_EQ(clock.Side(), m.Side);
    ASSERT_EQ(clock.Frame().Dib()->Height(), m.Side);
    const int c = m.Centre, hw = m.HourHalfWidth;
    struct TProbe {
      int X, Y;
      bool Covered;  // fully covered by a hand over the transparent dial, or bare dial
    } probes[] = {
        // The hour bar's four corner pixels, and the pixels just outside each corner.
        {c - m.Tail, c - hw, true},
        {c + m.HourLength - 1, c - hw, true},
        {c - m.Tail, c + hw - 1, true},
        {c + m.HourLength - 1, c + hw - 1, true},
        {c - m.Tail - 1, c - hw, false},
        {c + m.HourLength, c - hw, false},
        {c - m.Tail, c - hw - 1, false},
        {c + m.HourLength - 1, c + hw, false},
        // The second hand's last pixel before its tip, and the tip.
        {c + m.SecondLength - 1, c, true},
        {c + m.SecondLength, c, false},
    };
    for (const auto& p : probes) {
      if (p.Covered)
        EXPECT_NEAR(clock.Opacity(p.X, p.Y), 175, 1) << "at " << p.X << "," << p.Y;
      else
        EXPECT_EQ(clock.Opacity(p.X, p.Y), 0) << "at " << p.X << "," << p.Y;
    }
  }
}

TEST(ScaledClock, DialTextAndGlassAtTheirScaledPlaces) {
  // The ink of the dial text at 00:00:00 (every hand points up, clear of it): below the hands'
  // tails, inside the marks.
  struct TInk {
    int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;
  };
  auto ink = [](TScaledClock& clock, const TScaledMeasures& m) {
    TInk box;
    const double s = m.Dpi / 96.0;
    for (int y = m.Centre + int(12 * s); y < m.Side; ++y)
      for (int x = 0; x < m.Side; ++x)
        if (std::hypot(x + 0.5 - m.Centre, y + 0.5 - m.Centre) < 64 * s && clock.Opacity(x, y) > 0)
          box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
    return box;
  };
  TScaledClock& base = ClockAt(96);
  base.SetGlass(false);
  base.SetTime({0, 0, 0, 0});
  base.Render();
  const TInk at100 = ink(base, kScaled[0]);
  ASSERT_GT(at100.Right - at100.Left, 60);

  for (const auto& m : kScaled) {
    SCOPED_TRACE(::testing::Message() << m.Dpi << " dpi");
    const double s = m.Dpi / 96.0;
    TScaledClock& clock = ClockAt(m.Dpi);
    clock.SetGlass(false);
    clock.SetTime({0, 0, 0, 0});
    clock.Render();
    const TInk box = ink(clock, m);
    // Centred on the text's scaled place (30 x s below the centre: its ink's middle lies s times as
    // far below as at 100 %), and s times as wide and high, give or take the glyphs' hinting and
    // their side bearings, which the measured extent holds and the ink does not (up to 3 pixels off
    // the centre with GDI's text).
    EXPECT_NEAR((box.Left + box.Right) / 2.0, m.Centre, 2 + s);
    const double middle100 = (at100.Top + at100.Bottom) / 2.0 - 98;
    EXPECT_NEAR((box.Top + box.Bottom) / 2.0 - m.Centre, middle100 * s, 1 + s);
    EXPECT_NEAR(box.Right - box.Left, (at100.Right - at100.Left) * s, 0.08 * (at100.Right - at100.Left) * s);
    EXPECT_NEAR(box.Bottom - box.Top, (at100.Bottom - at100.Top) * s, 1.5 * s);

    // The glass changes colours, never alpha, and only within its scaled area (x 16 to 121 and y
    // 17 to 170 at 100 %).
    std::vector<TColor32> plain(clock.Frame().Dib()->Bits(), clock.Frame().Dib()->Bits() + m.Side * m.Side);
    clock.SetGlass(true);
    clock.Render();
    int changed = 0;
    const auto scaled = [&](int design) { return m.Centre + (design - 98) * s; };
    for (int y = 0; y < m.Side; ++y)
      for (int x = 0; x < m.Side; ++x) {
        const TColor32 p = plain[size_t(y * m.Side + x)], g = clock.At(x, y);
        if (p == g) continue;
        ++changed;
        ASSERT_EQ(AlphaComponent(p), AlphaComponent(g)) << x << "," << y;
        ASSERT_TRUE(x >= scaled(16) - 1 && x < scaled(122) + 1 && y >= scaled(17) - 1 && y < scaled(171) + 1)
            << "glass outside its area at " << x << "," << y;
      }
    EXPECT_GT(changed, 3000 * s * s);
  }
}

// A clock of another zone shows its city above the hub, where the web address lies below it, in
// the same font, colour and opacity at every scale; a clock of the local time shows nothing there.
// At 06:30:30 every hand points down, clear of it.
TEST(ScaledClock, ACityAboveTheHubMirrorsTheWebAddressBelowIt) {
  struct TBox {
    int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN, Inked = 0, Full = 0;
  };
  // The ink within the dial's inner circle, in the band above the hub (up) or below it.
  const auto ink = [](TScaledClock& clock, const TScaledMeasures& m, bool up) {
    TBox box;
    const double s = m.Dpi / 96.0;
    for (int y = 0; y < m.Side; ++y)
      for (int x = 0; x < m.Side; ++x) {
        const bool inBand = up ? y < m.Centre - int(12 * s) : y > m.Centre + int(12 * s);
        if (!inBand || std::hypot(x + 0.5 - m.Centre, y + 0.5 - m.Centre) >= 64 * s || clock.Opacity(x, y) == 0)
          continue;
        box = {std::min(box.Left, x),
               std::min(box.Top, y),
               std::max(box.Right, x + 1),
               std::max(box.Bottom, y + 1),
               box.Inked + 1,
               box.Full + (clock.Opacity(x, y) == 160 && (clock.At(x, y).Argb() & 0xFFFFFF) == 0x701010)};
      }
    return box;
  };
  double cityMiddle100 = 0, cityHeight100 = 0;  // kScaled starts at 100 %
  for (const auto& m : kScaled) {
    SCOPED_TRACE(::testing::Message() << m.Dpi << " dpi");
    const double s = m.Dpi / 96.0;
    TScaledClock& clock = ClockAt(m.Dpi);
    clock.SetGlass(false);
    clock.SetTextColor(TColor::Bgr(0x101070));
    clock.SetTime({0, 0, 0, 0});  // the address's ink with every hand up, clear of it
    clock.Render();
    const TBox address = ink(clock, m, false);
    clock.SetTime({6, 30, 30, 0});
    clock.Render();
    EXPECT_EQ(ink(clock, m, true).Inked, 0) << "a local clock shows no city";

    clock.SetCity("Mexico City");
    clock.Render();
    const TBox city = ink(clock, m, true);
    clock.SetCity("");
    ASSERT_GT(city.Inked, 40 * s * s);
    EXPECT_GT(city.Full, 0) << "fully covered glyph pixels in the text colour at the text's opacity";
    // Centred on the hub's axis; about as far above the centre as the address lies below it (the
    // texts' ink differs by their glyphs, capitals and a descender against lower case and dots, by
    // up to 4 pixels at 100 %), and as high; at every scale s times as far and as high as at 100 %.
    const double cityMiddle = m.Centre - (city.Top + city.Bottom) / 2.0;
    const double addressMiddle = (address.Top + address.Bottom) / 2.0 - m.Centre;
    EXPECT_NEAR((city.Left + city.Right) / 2.0, m.Centre, 2 + 2 * s);
    EXPECT_NEAR(cityMiddle, addressMiddle, 4 * s);
    EXPECT_NEAR(city.Bottom - city.Top, address.Bottom - address.Top, 4 * s);
    if (m.Dpi == kBaseDpi) {
      cityMiddle100 = cityMiddle;
      cityHeight100 = city.Bottom - city.Top;
    }
    EXPECT_NEAR(cityMiddle, cityMiddle100 * s, 1 + s);
    EXPECT_NEAR(city.Bottom - city.Top, cityHeight100 * s, 1.5 * s);
  }
}

// Every frame of the running clock equals the one made from fresh copies of its layers by the
// paint handler alone (the glass blended onto the colour copy last), at every scale, across a
// minute's change, with the glass switched on and off.
TEST(ScaledClock, EveryFrameEqualsTheFreshCopyFrame) {
  const TTimeOfDay times[] = {{10, 9, 58, 0}, {10, 9, 59, 0}, {10, 10, 0, 0}, {10, 10, 1, 0}, {3, 45, 30, 0}};
  for (const auto& m : kScaled) {
    TScaledClock& clock = ClockAt(m.Dpi);
    for (int i = 0; i < 10; ++i) {
      const TTimeOfDay time = times[i % 5];
      clock.SetTime(time);
      clock.SetGlass(i != 3 && i != 4);
      clock.Render();

      auto skin = std::make_unique<TBitmap32>();
      auto alpha = std::make_unique<TBitmap32>();
      skin->Assign(*clock.Frame().Skin());
      alpha->Assign(*clock.Frame().AlphaMask());
      clock.DrawFrame(nullptr, &skin, &alpha);
      IntensityToAlpha(*skin, *alpha);
      ASSERT_EQ(clock.Side(), m.Side);
      ASSERT_TRUE(std::equal(skin->Bits(), skin->Bits() + m.Side * m.Side, clock.Frame().Dib()->Bits()))
          << m.Dpi << " dpi, frame " << i << " at " << time.Hour << ":" << time.Minute << ":" << time.Second;
    }
  }
}

}  // namespace
