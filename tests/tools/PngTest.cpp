// The tools' PNG reader and writer: every colour type as 8-bit RGBA, and damaged or oversized files
// refused with the reason. The files are the seeds of the PNG fuzz target (fuzz/corpus/png). Under
// the sanitizers, LeakSanitizer also holds each refusal to releasing what it had taken.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/common/Png.h"

namespace {

const std::filesystem::path kSeeds = std::filesystem::path(LUMIDAL_SOURCE_DIR) / "fuzz/corpus/png";

using TRgba = std::array<uint8_t, 4>;

TRgba PixelAt(const TRgbaImage& image, int x, int y) {
  const uint8_t* p = image.At(x, y);
  return {p[0], p[1], p[2], p[3]};
}

TEST(Png, EveryColourTypeReadsAsRgba) {
  struct TPixel {
    int X, Y;
    TRgba Rgba;
  };
  struct TCase {
    const char* File;
    int Width, Height;
    std::vector<TPixel> Pixels;
  };
  const TCase cases[] = {
      {"gray1-5x3.png", 5, 3, {{0, 0, {255, 255, 255, 255}}, {1, 0, {0, 0, 0, 255}}, {0, 1, {0, 0, 0, 255}}}},
      {"gray8-3x2.png", 3, 2, {{1, 0, {128, 128, 128, 255}}, {2, 1, {3, 3, 3, 255}}}},
      {"gray16-2x2.png", 2, 2, {{1, 0, {255, 255, 255, 255}}, {0, 1, {128, 128, 128, 255}}}},
      {"graya8-2x2.png", 2, 2, {{1, 0, {30, 30, 30, 40}}, {0, 1, {50, 50, 50, 60}}}},
      // Palette 0 red with alpha 0, 1 green with alpha 128, 2 blue and 3 white without a tRNS entry.
      {"palette-trns-4x2.png",
       4,
       2,
       {{0, 0, {255, 0, 0, 0}}, {1, 0, {0, 255, 0, 128}}, {3, 0, {255, 255, 255, 255}}, {1, 1, {0, 0, 255, 255}}}},
      // tRNS makes the colour 1, 2, 3 transparent.
      {"rgb8-trns-2x2.png", 2, 2, {{0, 0, {1, 2, 3, 0}}, {1, 0, {4, 5, 6, 255}}, {1, 1, {1, 2, 3, 0}}}},
      {"rgba8-3x1.png", 3, 1, {{1, 0, {0, 255, 0, 128}}, {2, 0, {0, 0, 255, 0}}}},
      {"rgba16-1x2.png", 1, 2, {{0, 0, {0, 2, 4, 6}}, {0, 1, {8, 10, 12, 14}}}},
      // Adam7: pixel (x, y) is (80 x, 80 y, 200).
      {"rgb8-interlaced-3x3.png",
       3,
       3,
       {{0, 0, {0, 0, 200, 255}}, {2, 1, {160, 80, 200, 255}}, {1, 2, {80, 160, 200, 255}}}},
  };
  for (const TCase& c : cases) {
    const TRgbaImage image = ReadPng(kSeeds / c.File);
    ASSERT_EQ(image.Width, c.Width) << c.File;
    ASSERT_EQ(image.Height, c.Height) << c.File;
    ASSERT_EQ(image.Rgba.size(), size_t(c.Width * c.Height * 4)) << c.File;
    for (const TPixel& p : c.Pixels)
      EXPECT_EQ(PixelAt(image, p.X, p.Y), p.Rgba) << c.File << " at " << p.X << ", " << p.Y;
  }
}

TEST(Png, WrittenImagesReadBack) {
  TRgbaImage image{3, 2, {}};
  for (int i = 0; i < 3 * 2 * 4; ++i) image.Rgba.push_back(uint8_t(i * 11));
  const auto file = std::filesystem::temp_directory_path() / "lumidal-png-test.png";
  WritePng(file, image);
  const TRgbaImage back = ReadPng(file);
  EXPECT_EQ(back.Width, 3);
  EXPECT_EQ(back.Height, 2);
  EXPECT_EQ(back.Rgba, image.Rgba);
  std::filesystem::remove(file);
  EXPECT_THROW(WritePng(file, TRgbaImage{}), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(Png, DamagedAndOversizedFilesAreRefusedWithTheReason) {
  struct TCase {
    const char* File;
    const char* Reason;  // part of the message
  };
  const TCase cases[] = {
      // A header of 16385 x 1, and one of 16384 x 16384 (each side within the limit, the pixels not).
      {"size-over-limit.png", "16385 x 1 is larger than the tools take (16384 pixels a side, 16777216 pixels)"},
      {"pixels-over-limit.png", "16384 x 16384 is larger than the tools take"},
      {"truncated-in-idat.png", "not a readable PNG: "},
      {"no-iend.png", "not a readable PNG: the file ends too early"},
      {"signature-only.png", "not a readable PNG: the file ends too early"},
      // A text chunk that claims 1.9 GB, refused before libpng allocates for it.
      {"text-chunk-over-limit.png", "not a readable PNG: a chunk needs 1929379841 bytes, more than the tools allow"},
      {"../form_stream/form1-small.bin", "not a readable PNG: Not a PNG file"},
  };
  for (const TCase& c : cases) {
    try {
      ReadPng(kSeeds / c.File);
      ADD_FAILURE() << c.File << " was read";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.File), std::string::npos) << message;
      EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
    }
  }
  EXPECT_THROW(ReadPngData({}), std::runtime_error);
  try {
    ReadPng(kSeeds / "no-such.png");
    ADD_FAILURE() << "a missing file was read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot open"), std::string::npos) << e.what();
  }
}

}  // namespace
