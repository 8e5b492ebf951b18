#pragma once
// Images as they are stored with a form: the Data block (width, height, then the pixels) and the
// drawing settings stored beside it.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "forms/FormStream.h"
#include "gfx/Bitmap32.h"

// The block: width and height as signed 32-bit little-endian, then width * height pixels of four
// bytes each, blue, green, red, alpha, rows from the top down.
std::vector<uint8_t> SaveBitmap32Data(const TBitmap32& bitmap);
// Sets the size, then reads exactly width * height * 4 pixel bytes. A block of another length, or
// one whose width or height is not positive, raises EReadError and leaves the image as it was.
void LoadBitmap32Data(TBitmap32& bitmap, std::span<const uint8_t> block);

// Applies one stored value to an image; name is the part after "Bitmap.": "Data", "DrawMode",
// "OuterColor", "ResamplerClassName", "Resampler.KernelClassName", "Resampler.Kernel.Width",
// "Resampler.KernelMode", "Resampler.TableSize". Anything else raises EReadError.
void ReadBitmap32Property(TBitmap32& bitmap, std::string_view name, const TFormProperty& property);
