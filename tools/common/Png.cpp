#include "tools/common/Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

// libpng reports an error by a long jump back to the setjmp of the call that failed. Each call into
// libpng that can fail therefore goes through a small function of its own that holds nothing to
// destroy (no C++ object lives across a jump, and none is changed after the setjmp); the reason is
// kept in the reader, and the caller raises the exception once the jump has landed. The libpng
// structures belong to an object whose destructor releases them on every way out.

namespace {

constexpr size_t kMaxMessage = 160;

struct TFileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<FILE, TFileCloser>;

void KeepMessage(char (&out)[kMaxMessage], png_const_charp message) {
  std::snprintf(out, sizeof out, "%s", message ? message : "unknown error");
}

// The file's bytes in memory, the read position and libpng's last error.
struct TPngReader {
  std::span<const uint8_t> Data;
  size_t Pos = 0;
  char Error[kMaxMessage] = "";
  png_alloc_size_t Refused = 0;  // the size of an allocation refused, if any
  png_structp Png = nullptr;
  png_infop Info = nullptr;

  explicit TPngReader(std::span<const uint8_t> data) : Data(data) {
    Png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning, this, Allocate, Release);
    Info = Png ? png_create_info_struct(Png) : nullptr;
    if (!Info) {
      png_destroy_read_struct(&Png, nullptr, nullptr);
      throw std::runtime_error("out of memory for a PNG reader");
    }
    png_set_read_fn(Png, this, ReadBytes);
  }
  ~TPngReader() { png_destroy_read_struct(&Png, &Info, nullptr); }
  TPngReader(const TPngReader&) = delete;
  TPngReader& operator=(const TPngReader&) = delete;

  // A refused allocation comes first: libpng, which then passes over the chunk's length but not its
  // data, fails on what it reads next.
  [[noreturn]] void Fail() const {
    if (Refused != 0)
      throw std::runtime_error("not a readable PNG: a chunk needs " + std::to_string(Refused) +
                               " bytes, more than the tools allow (" + std::to_string(kMaxPngChunkBytes) + ")");
    throw std::runtime_error(std::string("not a readable PNG: ") + Error);
  }

  static void OnError(png_structp png, png_const_charp message) {
    KeepMessage(static_cast<TPngReader*>(png_get_error_ptr(png))->Error, message);
    png_longjmp(png, 1);
  }
  // Warnings (an odd ancillary chunk, a doubtful colour profile) leave the pixels readable.
  static void OnWarning(png_structp, png_const_charp) {}

  // libpng's memory, at most kMaxPngChunkBytes at a time: it allocates for a text or profile chunk
  // as much as the chunk's length claims, before reading it.
  static png_voidp Allocate(png_structp png, png_alloc_size_t size) {
    if (size <= kMaxPngChunkBytes) return std::malloc(size);
    static_cast<TPngReader*>(png_get_mem_ptr(png))->Refused = size;
    return nullptr;
  }
  static void Release(png_structp, png_voidp block) { std::free(block); }

  static void ReadBytes(png_structp png, png_bytep out, size_t count) {
    auto* reader = static_cast<TPngReader*>(png_get_io_ptr(png));
    if (count > reader->Data.size() - reader->Pos) png_error(png, "the file ends too early");
    std::memcpy(out, reader->Data.data() + reader->Pos, count);
    reader->Pos += count;
  }
};

// The header: size, colour type, depth.
bool ReadHeader(TPngReader& r) {
  if (setjmp(png_jmpbuf(r.Png))) return false;
  png_read_info(r.Png, r.Info);
  return true;
}

// Asks for 8-bit RGBA whatever the file holds: palettes and low depths expanded, transparency
// chunks turned into alpha, 16 bits cut to 8, grey spread to RGB, an opaque alpha added where
// there is none, and interlaced passes merged.
bool SetTransforms(TPngReader& r) {
  if (setjmp(png_jmpbuf(r.Png))) return false;
  png_set_expand(r.Png);
  png_set_strip_16(r.Png);
  png_set_gray_to_rgb(r.Png);
  png_set_add_alpha(r.Png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(r.Png);
  png_read_update_info(r.Png, r.Info);
  return true;
}

bool ReadRows(TPngReader& r, png_bytepp rows) {
  if (setjmp(png_jmpbuf(r.Png))) return false;
  png_read_image(r.Png, rows);
  png_read_end(r.Png, nullptr);
  return true;
}

struct TPngWriter {
  char Error[kMaxMessage] = "";
  png_structp Png = nullptr;
  png_infop Info = nullptr;

  TPngWriter() {
    Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
    Info = Png ? png_create_info_struct(Png) : nullptr;
    if (!Info) {
      png_destroy_write_struct(&Png, nullptr);
      throw std::runtime_error("out of memory for a PNG writer");
    }
  }
  ~TPngWriter() { png_destroy_write_struct(&Png, &Info); }
  TPngWriter(const TPngWriter&) = delete;
  TPngWriter& operator=(const TPngWriter&) = delete;

  static void OnError(png_structp png, png_const_charp message) {
    KeepMessage(static_cast<TPngWriter*>(png_get_error_ptr(png))->Error, message);
    png_longjmp(png, 1);
  }
  static void OnWarning(png_structp, png_const_charp) {}
};

bool WriteRows(TPngWriter& w, FILE* f, png_uint_32 width, png_uint_32 height, png_bytepp rows) {
  if (setjmp(png_jmpbuf(w.Png))) return false;
  png_init_io(w.Png, f);
  png_set_IHDR(w.Png, w.Info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.Png, w.Info);
  png_write_image(w.Png, rows);
  png_write_end(w.Png, nullptr);
  return true;
}

}  // namespace

TRgbaImage ReadPngData(std::span<const uint8_t> data) {
  TPngReader r(data);
  if (!ReadHeader(r)) r.Fail();
  const png_uint_32 width = png_get_image_width(r.Png, r.Info), height = png_get_image_height(r.Png, r.Info);
  if (width > png_uint_32(kMaxPngSide) || height > png_uint_32(kMaxPngSide) ||
      uint64_t(width) * height > uint64_t(kMaxPngPixels))
    throw std::runtime_error("PNG of " + std::to_string(width) + " x " + std::to_string(height) +
                             " is larger than the tools take (" + std::to_string(kMaxPngSide) + " pixels a side, " +
                             std::to_string(kMaxPngPixels) + " pixels)");
  if (!SetTransforms(r)) r.Fail();
  // After the transformations every row must be width pixels of four 8-bit channels, which is
  // what the rows below have room for.
  const size_t rowBytes = png_get_rowbytes(r.Png, r.Info);
  if (png_get_bit_depth(r.Png, r.Info) != 8 || png_get_channels(r.Png, r.Info) != 4 || rowBytes != size_t(width) * 4)
    throw std::runtime_error("PNG rows of " + std::to_string(rowBytes) + " bytes where 8-bit RGBA needs " +
                             std::to_string(size_t(width) * 4));

  TRgbaImage image{int(width), int(height), std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.At(0, int(y));
  if (!ReadRows(r, rows.data())) r.Fail();
  return image;
}

TRgbaImage ReadPng(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error("cannot read " + file.string());
  try {
    return ReadPngData(data);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
}

void WritePng(const std::filesystem::path& file, const TRgbaImage& image) {
  if (image.Width <= 0 || image.Height <= 0 || image.Rgba.size() != size_t(image.Width) * size_t(image.Height) * 4)
    throw std::runtime_error("cannot write " + file.string() + ": the image has no pixels or the wrong number");
  TFile f(std::fopen(file.string().c_str(), "wb"));
  if (!f) throw std::runtime_error("cannot open " + file.string());
  TPngWriter w;
  std::vector<png_bytep> rows(size_t(image.Height));
  for (int y = 0; y < image.Height; ++y) rows[size_t(y)] = const_cast<png_bytep>(image.At(0, y));
  if (!WriteRows(w, f.get(), png_uint_32(image.Width), png_uint_32(image.Height), rows.data()))
    throw std::runtime_error("cannot write " + file.string() + ": " + w.Error);
  if (std::fflush(f.get()) != 0 || std::ferror(f.get())) throw std::runtime_error("cannot write " + file.string());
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
