#pragma once
// PNG files as 8-bit RGBA with straight alpha, for the build-time tools and the tests.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// The largest PNG the tools read: 16384 pixels a side and 16 Mi pixels in all (64 MiB as RGBA, say
// 4096 x 4096). The tools read the artwork (196 x 196) and small test images; a file that claims
// more is refused before any pixel storage is allocated for it.
constexpr int kMaxPngSide = 16384;
constexpr int64_t kMaxPngPixels = int64_t(1) << 24;
// The most the reader lets libpng allocate at once: libpng reads a chunk's length before its data
// and allocates that much for a text or a colour profile, so a file that claims a chunk of 2 GB
// would have 2 GB allocated. A file that needs more is refused.
constexpr size_t kMaxPngChunkBytes = size_t(8) << 20;

struct TRgbaImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgba;  // rows from the top down, 4 bytes a pixel: red, green, blue, alpha

  const uint8_t* At(int x, int y) const { return &Rgba[(size_t(y) * size_t(Width) + size_t(x)) * 4]; }
  uint8_t* At(int x, int y) { return &Rgba[(size_t(y) * size_t(Width) + size_t(x)) * 4]; }
};

// Any PNG colour type, depth and interlacing is converted to 8-bit RGBA. A damaged file, one
// larger than the limits above, or one that libpng would not deliver as rows of width * 4 bytes
// raises std::runtime_error with the reason; everything is released on every way out.
TRgbaImage ReadPngData(std::span<const uint8_t> data);
// The same for a file; the error names it.
TRgbaImage ReadPng(const std::filesystem::path& file);
// Raises std::runtime_error for an image without pixels and when the file cannot be written.
void WritePng(const std::filesystem::path& file, const TRgbaImage& image);

// The Data block of a 32-bit image: width, height (little-endian), then blue, green, red, alpha.
std::vector<uint8_t> RgbaToDataBlock(const TRgbaImage& image);
