#pragma once
// A 32-bit image of the raster layer as the tools' straight-alpha RGBA image, for writing as PNG
// or handing to other libraries. For the tools that link the raster layer.
#include "gfx/Bitmap32.h"
#include "tools/common/Png.h"

inline TRgbaImage RgbaImage(const TBitmap32& bitmap) {
  TRgbaImage image{bitmap.Width(), bitmap.Height(), std::vector<uint8_t>(size_t(bitmap.Width()) * bitmap.Height() * 4)};
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColor32 p = bitmap.Pixel(x, y);
      uint8_t* out = image.At(x, y);
      out[0] = RedComponent(p);
      out[1] = GreenComponent(p);
      out[2] = BlueComponent(p);
      out[3] = AlphaComponent(p);
    }
  return image;
}
