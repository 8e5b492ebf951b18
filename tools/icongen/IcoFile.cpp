#include "tools/icongen/IcoFile.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr int kMaskThreshold = 128;  // alpha from which a pixel is opaque in the AND mask

void PutU16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// Bytes in one row of a bitmap, which pads its rows to whole 32-bit words.
size_t Stride(int width, int bits) { return (size_t(width) * size_t(bits) + 31) / 32 * 4; }

bool Opaque(const TRgbaImage& picture, int x, int y) { return picture.At(x, y)[3] >= kMaskThreshold; }

TRgb8 ColorAt(const TRgbaImage& picture, int x, int y) {
  const uint8_t* p = picture.At(x, y);
  return {p[0], p[1], p[2]};
}

int Distance(const TRgb8& a, const TRgb8& b) {
  int d = 0;
  for (int c = 0; c < 3; ++c) d += (int(a[size_t(c)]) - b[size_t(c)]) * (int(a[size_t(c)]) - b[size_t(c)]);
  return d;
}

uint8_t NearestIndex(const std::vector<TRgb8>& palette, const TRgb8& color) {
  size_t best = 0;
  for (size_t i = 1; i < palette.size(); ++i)
    if (Distance(palette[i], color) < Distance(palette[best], color)) best = i;
  return uint8_t(best);
}

// One image of an icon as the file and the resource hold it: the bitmap header, the palette of
// an 8-bit image, the colour bitmap and the AND mask, both bitmaps with their rows bottom up.
std::vector<uint8_t> EncodeImage(const TRgbaImage& picture, int bits) {
  const int size = picture.Width;
  const size_t colorStride = Stride(size, bits), maskStride = Stride(size, 1);

  // The palette: index 0 is black, the colour that a masked-out pixel must have; the other 255
  // entries stand for the opaque pixels' colours.
  std::vector<TRgb8> palette;
  if (bits == 8) {
    std::vector<TRgb8> colors;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (Opaque(picture, x, y)) colors.push_back(ColorAt(picture, x, y));
    palette = MedianCutPalette(std::move(colors), 255);
    palette.insert(palette.begin(), TRgb8{0, 0, 0});
    palette.resize(256, TRgb8{0, 0, 0});
  }

  std::vector<uint8_t> out;
  PutU32(out, 40);  // BITMAPINFOHEADER
  PutU32(out, uint32_t(size));
  PutU32(out, uint32_t(2 * size));  // the colour bitmap and the mask, one above the other
  PutU16(out, 1);
  PutU16(out, unsigned(bits));
  PutU32(out, 0);  // BI_RGB
  PutU32(out, uint32_t((colorStride + maskStride) * size_t(size)));
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, bits == 8 ? 256 : 0);
  PutU32(out, 0);
  for (const TRgb8& c : palette) {
    out.push_back(c[2]);
    out.push_back(c[1]);
    out.push_back(c[0]);
    out.push_back(0);
  }

  for (int y = size - 1; y >= 0; --y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < size; ++x) {
      const uint8_t* p = picture.At(x, y);
      const bool opaque = Opaque(picture, x, y);
      if (bits == 8) {
        row.push_back(opaque ? NearestIndex(palette, ColorAt(picture, x, y)) : 0);
      } else if (bits == 24) {
        for (int c : {2, 1, 0}) row.push_back(opaque ? p[c] : 0);
      } else {
        for (int c : {2, 1, 0, 3}) row.push_back(p[c]);
      }
    }
    row.resize(colorStride, 0);
    out.insert(out.end(), row.begin(), row.end());
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskStride, 0);
    for (int x = 0; x < size; ++x)
      if (!Opaque(picture, x, y)) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

std::vector<TRgb8> MedianCutPalette(std::vector<TRgb8> colors, size_t maxColors) {
  struct TBox {
    size_t Begin, End;
  };
  // The widest spread of a box in any channel, and that channel.
  auto spread = [&colors](const TBox& box, size_t& channel) {
    int widest = 0;
    for (size_t c = 0; c < 3; ++c) {
      auto [lo, hi] = std::minmax_element(colors.begin() + ptrdiff_t(box.Begin), colors.begin() + ptrdiff_t(box.End),
                                          [c](const TRgb8& a, const TRgb8& b) { return a[c] < b[c]; });
      if ((*hi)[c] - (*lo)[c] > widest) {
        widest = (*hi)[c] - (*lo)[c];
        channel = c;
      }
    }
    return widest;
  };

  std::vector<TBox> boxes;
  if (!colors.empty() && maxColors > 0) boxes.push_back({0, colors.size()});
  while (boxes.size() < maxColors) {
    size_t widestBox = 0, channel = 0;
    int widest = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      size_t c = 0;
      int s = spread(boxes[i], c);
      if (s > widest) {
        widest = s;
        widestBox = i;
        channel = c;
      }
    }
    if (widest == 0) break;  // every box holds a single colour
    const TBox box = boxes[widestBox];
    auto first = colors.begin() + ptrdiff_t(box.Begin), last = colors.begin() + ptrdiff_t(box.End);
    auto less = [channel](const TRgb8& a, const TRgb8& b) { return a[channel] < b[channel]; };
    std::sort(first, last, less);
    // Split at the median, moved to where the channel's value changes so that no value lies in
    // both halves; the spread guarantees such a place.
    const TRgb8 median = *(first + (last - first) / 2);
    auto split = std::lower_bound(first, last, median, less);
    if (split == first) split = std::upper_bound(first, last, median, less);
    const size_t at = size_t(split - colors.begin());
    boxes[widestBox] = {box.Begin, at};
    boxes.push_back({at, box.End});
  }

  std::vector<TRgb8> palette;
  for (const TBox& box : boxes) {
    double sum[3] = {0, 0, 0};
    for (size_t i = box.Begin; i < box.End; ++i)
      for (size_t c = 0; c < 3; ++c) sum[c] += colors[i][c];
    const double n = double(box.End - box.Begin);
    palette.push_back({uint8_t(sum[0] / n + 0.5), uint8_t(sum[1] / n + 0.5), uint8_t(sum[2] / n + 0.5)});
  }
  return palette;
}

std::vector<uint8_t> EncodeIcoFile(const std::vector<TRgbaImage>& pictures) {
  std::vector<std::pair<int, std::vector<uint8_t>>> images;  // bits per pixel, image data
  for (const TRgbaImage& picture : pictures) {
    if (picture.Width != picture.Height || picture.Width < 1 || picture.Width > 255)
      throw std::runtime_error("an icon picture must be square, 1 to 255 pixels a side, not " +
                               std::to_string(picture.Width) + " x " + std::to_string(picture.Height));
    for (int bits : {8, 24, 32}) images.emplace_back(bits, EncodeImage(picture, bits));
  }

  std::vector<uint8_t> out;
  PutU16(out, 0);  // ICONDIR
  PutU16(out, 1);  // an icon, not a cursor
  PutU16(out, unsigned(images.size()));
  uint32_t offset = uint32_t(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {  // ICONDIRENTRY
    const int size = pictures[i / 3].Width;
    out.push_back(uint8_t(size));
    out.push_back(uint8_t(size));
    out.push_back(0);  // colour count: 0 for 256 colours and for the direct-colour images
    out.push_back(0);
    PutU16(out, 1);  // planes
    PutU16(out, unsigned(images[i].first));
    PutU32(out, uint32_t(images[i].second.size()));
    PutU32(out, offset);
    offset += uint32_t(images[i].second.size());
  }
  for (const auto& image : images) out.insert(out.end(), image.second.begin(), image.second.end());
  return out;
}
