// Feeds the reader of an image's Data block (width, height, then the pixels), which a form
// stream carries for the face and the glass. The block's sizes are outside input: they must
// match its length exactly and describe at least one pixel, or the block is refused with
// EReadError and the image keeps what it had.
//
// Properties held: an accepted block is saved back byte for byte the same; a refused one leaves
// the image unchanged.
#include <cstddef>
#include <cstdint>
#include <span>

#include "forms/Bitmap32Stream.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr TColor32 kBefore = TColor32::Argb(0x12345678);
  TBitmap32 image;
  image.SetSize(2, 1);
  image.Clear(kBefore);
  try {
    LoadBitmap32Data(image, std::span<const uint8_t>(data, size));
  } catch (const EReadError&) {
    FUZZ_CHECK(image.Width() == 2 && image.Height() == 1);
    FUZZ_CHECK(image.Pixel(0, 0) == kBefore && image.Pixel(1, 0) == kBefore);
    return 0;
  }
  FUZZ_CHECK(!image.Empty());
  const std::vector<uint8_t> saved = SaveBitmap32Data(image);
  FUZZ_CHECK(saved.size() == size && std::equal(saved.begin(), saved.end(), data));
  return 0;
}
