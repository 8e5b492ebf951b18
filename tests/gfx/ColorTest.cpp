#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "gfx/Color32.h"

namespace {

// A pixel and a form colour are told apart by the compiler: neither becomes the other, nor comes
// from a plain number, without a named conversion.
static_assert(!std::is_convertible_v<TColor, TColor32> && !std::is_convertible_v<TColor32, TColor>);
static_assert(!std::is_constructible_v<TColor32, TColor> && !std::is_constructible_v<TColor, TColor32>);
static_assert(!std::is_convertible_v<uint32_t, TColor32> && !std::is_constructible_v<TColor32, uint32_t>);
static_assert(!std::is_convertible_v<uint32_t, TColor> && !std::is_constructible_v<TColor, uint32_t>);
static_assert(!std::is_convertible_v<TColor32, uint32_t> && !std::is_convertible_v<TColor, uint32_t>);
static_assert(sizeof(TColor32[7]) == sizeof(uint32_t[7]));

struct TConversionCase {
  uint32_t Bgr;      // the form colour, 0x00BBGGRR (a high byte is no channel)
  uint8_t Alpha;     // given to Color32
  uint32_t Argb;     // the pixel Color32 makes, 0xAARRGGBB
  uint8_t R, G, B;   // the channels of both
  uint32_t BackBgr;  // what WinColor makes of the pixel
};

TEST(Color, NamedConversionsKeepEachChannel) {
  const TConversionCase cases[] = {
      {0x0000FF, 255, 0xFFFF0000, 0xFF, 0x00, 0x00, 0x0000FF},  // clRed, the dial text's first colour
      {0x00FF00, 255, 0xFF00FF00, 0x00, 0xFF, 0x00, 0x00FF00},
      {0xFF0000, 255, 0xFF0000FF, 0x00, 0x00, 0xFF, 0xFF0000},
      {0x101070, 0xA0, 0xA0701010, 0x70, 0x10, 0x10, 0x101070},   // the final text colour at the text's opacity
      {0x123456, 0, 0x00563412, 0x56, 0x34, 0x12, 0x123456},      // alpha 0 keeps the colour
      {0xAB123456, 255, 0xFF563412, 0x56, 0x34, 0x12, 0x123456},  // the high byte is dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "0x" << c.Bgr);
    const TColor color = TColor::Bgr(c.Bgr);
    const TColor32 pixel = Color32(color, c.Alpha);
    EXPECT_EQ(pixel, TColor32::Argb(c.Argb));
    EXPECT_EQ(pixel, Color32(c.R, c.G, c.B, c.Alpha));
    EXPECT_EQ(AlphaComponent(pixel), c.Alpha);
    EXPECT_EQ(RedComponent(pixel), c.R);
    EXPECT_EQ(GreenComponent(pixel), c.G);
    EXPECT_EQ(BlueComponent(pixel), c.B);
    EXPECT_EQ(RedComponent(color), c.R);
    EXPECT_EQ(GreenComponent(color), c.G);
    EXPECT_EQ(BlueComponent(color), c.B);
    EXPECT_EQ(WinColor(pixel), TColor::Bgr(c.BackBgr));
  }
  EXPECT_EQ(clRed, TColor::Bgr(0x0000FF));
  EXPECT_EQ(Color32(clRed), TColor32::Argb(0xFFFF0000)) << "opaque unless told";
}

// The pixels are the words a 32-bit DIB holds: blue, green, red, alpha in memory.
TEST(Color, PixelsAreLittleEndianWordsInMemory) {
  const TColor32 pixels[2] = {TColor32::Argb(0x11223344), Color32(0xAA, 0xBB, 0xCC, 0xDD)};
  uint8_t bytes[8];
  std::memcpy(bytes, pixels, sizeof bytes);
  const uint8_t expected[8] = {0x44, 0x33, 0x22, 0x11, 0xCC, 0xBB, 0xAA, 0xDD};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
  uint32_t words[2];
  std::memcpy(words, pixels, sizeof words);
  EXPECT_EQ(words[0], 0x11223344u);
  EXPECT_EQ(words[1], 0xDDAABBCCu);
}

TEST(Color, PrintsInItsOwnChannelOrder) {
  EXPECT_EQ(testing::PrintToString(TColor32::Argb(0x0A0B0C0D)), "0x0A0B0C0D");
  EXPECT_EQ(testing::PrintToString(TColor::Bgr(0x0000FF)), "0x0000FF");
}

}  // namespace
