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
    for (uint32_t c = 0; c <= 255; ++c)
      ASSERT_EQ(ScaleChannel(c, k), uint32_t(std::lround(c * k / 255.0))) << c << " at " << k;
  EXPECT_EQ(ScalePixel(0x80FF4001, 203), 0x66CB3301u);
}

TEST(WindowPixels, OnlyTheAreaIsScaledAndCopied) {
  constexpr int kWidth = 4, kHeight = 3;
  std::vector<uint32_t> frame(kWidth * kHeight);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF804020u + uint32_t(i);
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
        EXPECT_EQ(dest[size_t(y * 6 + x)], inside ? ScalePixel(frame[size_t(y * kWidth + x)], k) : 0xDEADBEEF)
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

}  // namespace
