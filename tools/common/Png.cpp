#include "Png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

struct TFileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<FILE, TFileCloser>;

TFile Open(const std::filesystem::path& file, const char* mode) {
  TFile f(std::fopen(file.string().c_str(), mode));
  if (!f) throw std::runtime_error("cannot open " + file.string());
  return f;
}

}  // namespace

TRgbaImage ReadPng(const std::filesystem::path& file) {
  TFile f = Open(file, "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::runtime_error("out of memory reading " + file.string());
  }
  TRgbaImage image;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("not a readable PNG: " + file.string());
  }
  png_init_io(png, f.get());
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  image.Width = int(png_get_image_width(png, info));
  image.Height = int(png_get_image_height(png, info));
  image.Rgba.resize(size_t(image.Width) * size_t(image.Height) * 4);
  for (int y = 0; y < image.Height; ++y) rows.push_back(image.At(0, y));
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

void WritePng(const std::filesystem::path& file, const TRgbaImage& image) {
  TFile f = Open(file, "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("out of memory writing " + file.string());
  }
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot write " + file.string());
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, png_uint_32(image.Width), png_uint_32(image.Height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.Height; ++y) rows.push_back(const_cast<png_bytep>(image.At(0, y)));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

std::vector<uint8_t> RgbaToDataBlock(const TRgbaImage& image) {
  std::vector<uint8_t> block;
  block.reserve(8 + image.Rgba.size());
  for (int32_t v : {int32_t(image.Width), int32_t(image.Height)})
    for (int i = 0; i < 4; ++i) block.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  for (size_t i = 0; i < image.Rgba.size(); i += 4)
    for (int c : {2, 1, 0, 3}) block.push_back(image.Rgba[i + size_t(c)]);
  return block;
}
