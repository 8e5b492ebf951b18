#pragma once
// Windows icon files (.ico). Each picture is stored three times: at 8 bits per pixel with a
// 256-colour palette made for it, at 24 bits per pixel, and at 32 bits per pixel (blue, green, red,
// alpha, straight alpha). All three carry the 1-bit AND mask, which is clear (opaque) where the
// picture's alpha is at least 128; the 8- and 24-bit images show the picture's colours there and
// black elsewhere, as a mask-only image must.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/common/Png.h"

using TRgb8 = std::array<uint8_t, 3>;

// At most maxColors colours that stand for `colors` (red, green, blue) by median cut: the box of
// colours with the widest spread in one channel is split at its median along that channel until
// there are maxColors boxes or no box holds two different colours; each box gives its mean.
// When `colors` holds no more than maxColors different colours they come back exactly.
std::vector<TRgb8> MedianCutPalette(std::vector<TRgb8> colors, size_t maxColors);

// The whole .ico file for square pictures of 1 to 255 pixels a side, 8-bit RGBA with straight
// alpha: 3 images for each picture, in the order of the pictures, each at 8, 24 and 32 bits.
// Raises std::runtime_error for a picture it cannot store.
std::vector<uint8_t> EncodeIcoFile(const std::vector<TRgbaImage>& pictures);
