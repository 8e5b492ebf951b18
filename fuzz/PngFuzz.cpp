// Feeds the PNG reader of the tools (formc reads the artwork with it, the tests read frames with
// it). libpng decodes; what is ours is the handling around it: the size limits, the row size
// after the transformations, the release of libpng's structures on every error, and the Data
// block made from the pixels.
//
// Before the reader sees the input, every chunk's CRC is set right, so that mutations of the
// header and of the chunks reach the checks behind the CRC test rather than stopping at it.
//
// Properties held: an accepted image lies within the limits, holds width * height * 4 bytes, and
// its Data block loads as an image of the same size; a refused one raises std::runtime_error.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "forms/Bitmap32Stream.h"
#include "fuzz/FuzzCheck.h"
#include "tools/common/Png.h"

namespace {

uint32_t Crc32(const uint8_t* p, size_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t BigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Chunks follow the 8-byte signature: length (big-endian), type, data, CRC of type and data.
void FixChunkCrcs(std::vector<uint8_t>& png) {
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t length = BigEndian(&png[at]);
    if (length > png.size() - at - 12) return;
    const uint32_t crc = Crc32(&png[at + 4], 4 + size_t(length));
    uint8_t* out = &png[at + 8 + length];
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(crc >> (24 - 8 * i));
    at += 12 + size_t(length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> png(data, data + size);
  FixChunkCrcs(png);
  TRgbaImage image;
  try {
    image = ReadPngData(png);
  } catch (const std::runtime_error&) {
    return 0;
  }
  FUZZ_CHECK(image.Width > 0 && image.Width <= kMaxPngSide && image.Height > 0 && image.Height <= kMaxPngSide);
  FUZZ_CHECK(int64_t(image.Width) * image.Height <= kMaxPngPixels);
  FUZZ_CHECK(image.Rgba.size() == size_t(image.Width) * size_t(image.Height) * 4);
  TBitmap32 bitmap;
  LoadBitmap32Data(bitmap, RgbaToDataBlock(image));
  FUZZ_CHECK(bitmap.Width() == image.Width && bitmap.Height() == image.Height);
  return 0;
}
