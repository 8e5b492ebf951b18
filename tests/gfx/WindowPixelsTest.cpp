// The frame made ready for a window system without a constant window alpha: the scaling by the
// whole-window alpha against the rounded quotient, only within the area asked for, and the runs of
// pixels that are not transparent, kept from frame to frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/WindowPixels.h"

namespace {

TEST(WindowPixels, EachChannelIsScaledToTheNearestWholeNumber) {
  for (uint32_t k = 0; k <= 255; ++k)
    for (uint32_t c = 0; c <= 255; ++c) {
      const uint32_t expected = uint32_t(std::lround(c * k / 255.0));
      ASSERT_EQ(ScaleChannel(c, k), expected) << c << " at " << k;
      // Each channel of a pixel, beside others at their extremes.
      ASSERT_EQ(ScalePixel(c << 24 | 0xFF00FF, k), expected << 24 | ScaleChannel(255, k) << 16 | ScaleChannel(255, k));
      ASSERT_EQ(ScalePixel(0xFF00FF00 | c << 16 | c, k),
                ScaleChannel(255, k) << 24 | expected << 16 | ScaleChannel(255, k) << 8 | expected);
      ASSERT_EQ(ScalePixel(c << 8, k), expected << 8) << c << " at " << k;
    }
  EXPECT_EQ(ScalePixel(0x80FF4001, 203), 0x66CB3301u);
}

TEST(WindowPixels, OnlyTheAreaIsScaledAndCopied) {
  constexpr int kWidth = 4, kHeight = 3;
  std::vector<TColor32> frame(kWidth * kHeight);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = TColor32::Argb(0xFF804020u + uint32_t(i));
  // The destination has rows of 6 pixels, and holds a mark where nothing is to be written.
  constexpr size_t kStride = 6 * sizeof(uint32_t);
  const TRect area{1, 1, 3, 3};
  for (uint32_t k : {255u, 102u}) {
    SCOPED_TRACE(k);
    std::vector<uint32_t> dest(6 * kHeight, 0xDEADBEEF);
    ScaleByWindowAlpha(frame.data(), kWidth, area, k, reinterpret_cast<uint8_t*>(dest.data()), kStride);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool inside = x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom;
        EXPECT_EQ(dest[size_t(y * 6 + x)], inside ? ScalePixel(frame[size_t(y * kWidth + x)].Argb(), k) : 0xDEADBEEF)
            << x << "," << y;
      }
  }
}

// Rows of alpha: '#' a pixel of alpha 1 or more, '.' one of alpha 0.
std::vector<uint32_t> Image(const std::vector<const char*>& rows) {
  std::vector<uint32_t> pixels;
  for (const char* row : rows)
    for (const char* c = row; *c; ++c) pixels.push_back(*c == '#' ? 0x01000000u : 0x00FFFFFFu);
  return pixels;
}

TEST(WindowPixels, OpaqueRunsFollowTheRowsAskedFor) {
  std::vector<uint32_t> image = Image({"..##.#", "######", "......"});
  const auto bytes = [&] { return reinterpret_cast<const uint8_t*>(image.data()); };
  constexpr size_t kStride = 6 * sizeof(uint32_t);
  TOpaqueRuns runs;
  runs.Reset(3);
  EXPECT_TRUE(runs.Update(bytes(), kStride, 6, 0, 3));
  using TRun = TOpaqueRuns::TRun;
  EXPECT_EQ(runs.Row(0), (std::vector<TRun>{{2, 4}, {5, 6}}));
  EXPECT_EQ(runs.Row(1), (std::vector<TRun>{{0, 6}}));
  EXPECT_TRUE(runs.Row(2).empty());
  EXPECT_EQ(runs.Rectangles(), (std::vector<TRect>{{2, 0, 4, 1}, {5, 0, 6, 1}, {0, 1, 6, 2}}));

  EXPECT_FALSE(runs.Update(bytes(), kStride, 6, 0, 3)) << "the same image changes no run";
  image = Image({"..##.#", "##..##", "#....."});
  EXPECT_FALSE(runs.Update(bytes(), kStride, 6, 0, 1)) << "row 0 is as it was; the others were not asked for";
  EXPECT_EQ(runs.Row(1), (std::vector<TRun>{{0, 6}}));
  EXPECT_TRUE(runs.Update(bytes(), kStride, 6, 1, 3));
  EXPECT_EQ(runs.Row(1), (std::vector<TRun>{{0, 2}, {4, 6}}));
  EXPECT_EQ(runs.Row(2), (std::vector<TRun>{{0, 1}}));
}

// The runs of a row taken again where a span of it changed: the span's runs joined to the kept
// runs around it, as a scan of the whole row finds them, without reading outside the span; and the
// pieces gained and lost, pixel by pixel as the two rows differ.
TEST(WindowPixels, OpaqueRunsOfAChangedSpanJoinTheRunsAroundIt) {
  using TRun = TOpaqueRuns::TRun;
  // Takes the one-row image `row` into runs, where only its pixels from left to right changed.
  const auto take = [](TOpaqueRuns& runs, const std::vector<uint32_t>& row, int left, int right) {
    return runs.Update(reinterpret_cast<const uint8_t*>(row.data()), row.size() * sizeof(uint32_t), int(row.size()), 0,
                       left, right);
  };
  const auto scan = [&](const std::vector<uint32_t>& row) {
    TOpaqueRuns whole;
    whole.Reset(1);
    take(whole, row, 0, int(row.size()));
    return whole.Row(0);
  };
  struct TCase {
    const char *Name, *Before, *After;
    int Left, Right;
  };
  const TCase cases[] = {
      {"a run grows across the left edge", ".###......", ".#####....", 3, 6},
      {"a run grows across the right edge", "....###...", "..#####...", 1, 4},
      {"a hole is punched into a run", "##########", "###..#####", 2, 6},
      {"a hole is filled, joining two runs", "###..#####", "##########", 3, 5},
      {"a run wholly inside is cleared", "#..##..#..", "#......#..", 2, 6},
      {"a run moves: one part gained, another lost", ".##...#...", "....####..", 1, 8},
      {"the span reaches both ends of the row", "..##..##..", "#........#", 0, 10},
      {"an empty span", ".###..##..", ".###..##..", 4, 4},
      {"no change within the span", ".###..##..", ".###..##..", 2, 7},
  };
  // The pieces of the row where `from` is '#' and `to` is '.', as one-pixel-high rectangles.
  const auto pieces = [](const char* from, const char* to) {
    std::vector<TRect> rects;
    for (int x = 0; from[x] != 0; ++x) {
      if (from[x] != '#' || to[x] != '.') continue;
      if (!rects.empty() && rects.back().Right == x)
        ++rects.back().Right;
      else
        rects.push_back({x, 0, x + 1, 1});
    }
    return rects;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TOpaqueRuns runs;
    runs.Reset(1);
    const std::vector<uint32_t> before = Image({c.Before}), after = Image({c.After});
    take(runs, before, 0, int(before.size()));
    std::vector<TRect> gained, lost;
    EXPECT_EQ(runs.Update(reinterpret_cast<const uint8_t*>(after.data()), after.size() * sizeof(uint32_t),
                          int(after.size()), 0, c.Left, c.Right, &gained, &lost),
              scan(after) != scan(before));
    EXPECT_EQ(runs.Row(0), scan(after));
    EXPECT_EQ(gained, pieces(c.After, c.Before));
    EXPECT_EQ(lost, pieces(c.Before, c.After));
  }

  // A pixel outside the span is not read: a change there, not told, leaves its run as it was.
  TOpaqueRuns runs;
  runs.Reset(1);
  take(runs, Image({"....##...."}), 0, 10);
  EXPECT_TRUE(take(runs, Image({"#...###..."}), 5, 8));
  EXPECT_EQ(runs.Row(0), (std::vector<TRun>{{4, 7}}));
}

// A frame that changed in small parts costs those parts: only they are converted and sent, in a
// few rectangles of at most twice their pixels; the image stays the one a whole conversion gives;
// the shape is sent again only when its runs change.
TEST(WindowPixels, TheWindowImageTakesAFrameWhereItChanged) {
  constexpr int kSide = 196;
  std::vector<TColor32> frame(kSide * kSide);
  for (int y = 40; y < 150; ++y)
    for (int x = 40; x < 150; ++x) frame[size_t(y * kSide + x)] = TColor32::Argb(0xC0804020);
  const auto wholeConversion = [&](uint32_t k) {
    std::vector<uint32_t> image(frame.size());
    for (size_t i = 0; i < frame.size(); ++i) image[i] = ScalePixel(frame[i].Argb(), k);
    return image;
  };
  const auto image = [](TWindowImage& w) {
    auto bits = reinterpret_cast<const uint32_t*>(w.Bits());
    return std::vector<uint32_t>(bits, bits + size_t(w.Width()) * size_t(w.Height()));
  };
  TChangedSpans changed;
  // Draws a pixel into the frame and notes it as changed.
  const auto draw = [&](int x, int y, uint32_t argb) {
    frame[size_t(y * kSide + x)] = TColor32::Argb(argb);
    changed.Add(y, x, x + 1);
  };
  TWindowImage window;
  changed.Reset(kSide);
  auto update = window.Take(frame.data(), kSide, kSide, changed, 203);
  EXPECT_EQ(update.Areas, (std::vector<TRect>{{0, 0, kSide, kSide}})) << "the first frame goes whole";
  EXPECT_TRUE(update.ShapeChanged);
  EXPECT_EQ(window.PixelsConverted(), uint64_t(kSide * kSide));
  EXPECT_EQ(image(window), wholeConversion(203));

  // A hand's worth of pixels inside the opaque square: its runs stay.
  changed.Reset(kSide);
  for (int y = 60; y < 70; ++y)
    for (int x = 90; x < 96; ++x) draw(x, y, 0xFF000000);
  update = window.Take(frame.data(), kSide, kSide, changed, 203);
  EXPECT_EQ(update.Areas, (std::vector<TRect>{{90, 60, 96, 70}}));
  EXPECT_FALSE(update.ShapeChanged);
  EXPECT_EQ(window.PixelsConverted(), uint64_t(kSide * kSide + 60));
  EXPECT_EQ(image(window), wholeConversion(203));

  // Two dots far apart, one in the transparent corner (the shape grows), and a line across: each
  // part sent apart, in no more than twice its pixels.
  changed.Reset(kSide);
  draw(5, 5, 0x10FFFFFF);
  draw(180, 190, 0xFF00FF00);
  for (int i = 0; i < 40; ++i) draw(100 + i, 100 + i, 0xFFFF0000);
  update = window.Take(frame.data(), kSide, kSide, changed, 203);
  EXPECT_TRUE(update.ShapeChanged);
  EXPECT_EQ(window.Opaque().Row(5), (std::vector<TOpaqueRuns::TRun>{{5, 6}}));
  EXPECT_EQ(update.Areas.front(), (TRect{5, 5, 6, 6}));
  EXPECT_EQ(update.Areas.back(), (TRect{180, 190, 181, 191}));
  int64_t sent = 0;
  for (const TRect& area : update.Areas) sent += int64_t(area.Width()) * area.Height();
  EXPECT_LE(sent, 2 * 42) << update.Areas.size() << " areas";
  // The shape's changes: the two dots on the transparent ground gained; the line inside the square
  // changes none.
  EXPECT_EQ(update.Gained, (std::vector<TRect>{{5, 5, 6, 6}, {180, 190, 181, 191}}));
  EXPECT_TRUE(update.Lost.empty());
  EXPECT_EQ(image(window), wholeConversion(203));

  changed.Reset(kSide);
  EXPECT_TRUE(window.Take(frame.data(), kSide, kSide, changed, 203).Areas.empty()) << "nothing changed, nothing sent";
  std::vector<TColor32> larger(300 * 300, TColor32::Argb(0xFF000000));
  EXPECT_EQ(window.Take(larger.data(), 300, 300, changed, 255).Areas, (std::vector<TRect>{{0, 0, 300, 300}}))
      << "another size goes whole";
}

// The input shape is each row's outline: a ring's whole disc, its transparent interior too, which a
// hand moving inside it leaves as it is.
TEST(WindowPixels, TheOutlineIsTheDiscWithinARingAndHandsInsideLeaveIt) {
  constexpr int kSide = 40, kCentre = 20;
  std::vector<TColor32> frame(size_t(kSide * kSide));
  TChangedSpans changed;
  const auto draw = [&](int x, int y, uint32_t argb) {
    frame[size_t(y * kSide + x)] = TColor32::Argb(argb);
    changed.Add(y, x, x + 1);
  };
  // A ring from radius 15 to 18: opaque, nothing inside it.
  changed.Reset(kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int d2 = (x - kCentre) * (x - kCentre) + (y - kCentre) * (y - kCentre);
      if (d2 >= 15 * 15 && d2 < 18 * 18) draw(x, y, 0xFF808080);
    }
  TWindowImage window;
  auto update = window.Take(frame.data(), kSide, kSide, changed, 255);
  EXPECT_TRUE(update.OutlineChanged);
  const std::vector<TRect> disc = window.Opaque().OutlineRectangles();
  EXPECT_EQ(disc.size(), size_t(35)) << "every row that meets the ring";
  EXPECT_EQ(window.Opaque().Row(kCentre).size(), size_t(2)) << "the ring's two runs across the middle";
  EXPECT_EQ(window.Opaque().Outline(kCentre), (TOpaqueRuns::TRun{3, 38})) << "the disc across the middle";
  EXPECT_EQ(window.Opaque().Outline(0), (TOpaqueRuns::TRun{0, 0})) << "a row without runs";

  const struct {
    const char* What;
    int X, Y;
    uint32_t Argb;
    bool Runs, Outline;
  } kCases[] = {
      {"a hand's pixel in the transparent interior", 20, 12, 0xB0000000, true, false},
      {"the same pixel cleared again", 20, 12, 0x00000000, true, false},
      {"the ring's outermost pixel of a row cleared: the disc narrows", 3, 20, 0x00000000, true, true},
      {"a pixel outside the ring", 1, 20, 0x40FFFFFF, true, true},
      {"a pixel inside the outline on a row of the ring's own", 2, 20, 0x40FFFFFF, true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.What);
    changed.Reset(kSide);
    draw(c.X, c.Y, c.Argb);
    update = window.Take(frame.data(), kSide, kSide, changed, 255);
    EXPECT_EQ(update.ShapeChanged, c.Runs);
    EXPECT_EQ(update.OutlineChanged, c.Outline);
  }
  EXPECT_EQ(window.Opaque().Outline(kCentre).Left, 1) << "the outline grew to the pixel outside";
}

}  // namespace
