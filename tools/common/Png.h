#pragma once
// PNG files as 8-bit RGBA with straight alpha, for the build-time tools and the tests.
#include <cstdint>
#include <filesystem>
#include <vector>

struct TRgbaImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgba;  // rows from the top down, 4 bytes a pixel: red, green, blue, alpha

  const uint8_t* At(int x, int y) const { return &Rgba[(size_t(y) * size_t(Width) + size_t(x)) * 4]; }
  uint8_t* At(int x, int y) { return &Rgba[(size_t(y) * size_t(Width) + size_t(x)) * 4]; }
};

// Any PNG colour type and depth is converted to 8-bit RGBA. Raises std::runtime_error.
TRgbaImage ReadPng(const std::filesystem::path& file);
void WritePng(const std::filesystem::path& file, const TRgbaImage& image);

// The Data block of a 32-bit image: width, height (little-endian), then blue, green, red, alpha.
std::vector<uint8_t> RgbaToDataBlock(const TRgbaImage& image);
