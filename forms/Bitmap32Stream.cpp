/*
 * Turns an image into a flat byte block and back, and applies stored form values one at a time to
 * a bitmap. Pixels pass through the same little-endian helpers in both directions, so a saved
 * block loads back unchanged on any host. Values take effect in the order they arrive: the kernel
 * settings change the resampler the bitmap holds at that moment, so the value choosing the
 * resampler class has to come before them. Unknown names and refused values end in EReadError.
 */
#include "forms/Bitmap32Stream.h"

#include <cstring>

namespace {

void PutInt32(uint8_t* p, int32_t v) {
  const uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(u >> (8 * i));
}

// Assembles the number unsigned, since shifting a byte into the sign bit of a signed int is best
// avoided; FF FF FF FF comes back as -1.
int32_t GetInt32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t(p[i]) << (8 * i);
  return int32_t(u);
}

constexpr size_t kHeaderSize = 8;

// Class names are stored as strings and modes as identifiers; either form is taken for both.
const std::string& NameValue(const TFormProperty& property) {
  // The result refers into the property, so it must not outlive it.
  if (const auto* ident = std::get_if<TFormIdent>(&property.Value)) return ident->Name;
  return StringValue(property);
}

TKernelResampler& KernelResampler(TBitmap32& bitmap, std::string_view name) {
  if (auto* kernel = std::get_if<TKernelResampler>(&bitmap.Resampler)) return *kernel;
  throw EReadError("Bitmap." + std::string(name) + " needs a kernel resampler");
}

}  // namespace

std::vector<uint8_t> SaveBitmap32Data(const TBitmap32& bitmap) {
  const size_t count = size_t(bitmap.Width()) * size_t(bitmap.Height());
  std::vector<uint8_t> block(kHeaderSize + count * 4);
  PutInt32(block.data(), bitmap.Width());
  PutInt32(block.data() + 4, bitmap.Height());
  uint8_t* out = block.data() + kHeaderSize;
  const TColor32* bits = bitmap.Bits();
  // Low byte first puts blue in front: 0xFF102030 is written as 30 20 10 FF.
  for (size_t i = 0; i < count; ++i, out += 4) PutInt32(out, int32_t(bits[i].Argb()));
  return block;
}

void LoadBitmap32Data(TBitmap32& bitmap, std::span<const uint8_t> block) {
  if (block.size() < kHeaderSize)
    throw EReadError("Image data of " + std::to_string(block.size()) + " bytes has no size");
  const int32_t width = GetInt32(block.data()), height = GetInt32(block.data() + 4);
  if (width <= 0 || height <= 0)
    throw EReadError("Image data with no pixels: " + std::to_string(width) + " x " + std::to_string(height));
  // In 64 bits the product of two positive 32-bit sizes and 4 cannot wrap; in 32 bits, 65536 x
  // 65536 would come out as 0. A 2 x 3 image needs 24 bytes here, 32 with the header.
  const uint64_t pixelBytes = uint64_t(width) * uint64_t(height) * 4;
  if (pixelBytes != block.size() - kHeaderSize)
    throw EReadError("Image data of " + std::to_string(width) + " x " + std::to_string(height) + " needs " +
                     std::to_string(pixelBytes + kHeaderSize) + " bytes, not " + std::to_string(block.size()));
  // The bitmap is first touched here, after every check on the block, so a refused block leaves it
  // as it was.
  bitmap.SetSize(width, height);
  const uint8_t* in = block.data() + kHeaderSize;
  TColor32* bits = bitmap.Bits();
  for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i, in += 4)
    bits[i] = TColor32::Argb(uint32_t(GetInt32(in)));
}

void ReadBitmap32Property(TBitmap32& bitmap, std::string_view name, const TFormProperty& property) {
  if (name == "Data") {
    LoadBitmap32Data(bitmap, BinaryValue(property));
  } else if (name == "DrawMode") {
    const std::string& mode = NameValue(property);
    if (mode == "dmBlend")
      bitmap.DrawMode = dmBlend;
    else if (mode == "dmOpaque")
      bitmap.DrawMode = dmOpaque;
    else
      throw EReadError("Unknown draw mode " + mode + " in " + property.Name);
  } else if (name == "OuterColor") {
    bitmap.OuterColor = TColor32::Argb(uint32_t(IntValue(property)));
  } else if (name == "ResamplerClassName") {
    const std::string& className = NameValue(property);
    // A fresh resampler replaces the old one together with its kernel, mode and table size.
    if (className == "TKernelResampler")
      bitmap.Resampler = TKernelResampler{};
    else if (className == "TNearestResampler")
      bitmap.Resampler = TNearestResampler{};
    else
      throw EReadError("Unknown resampler " + className + " in " + property.Name);
  } else if (name == "Resampler.KernelClassName") {
    const std::string& className = NameValue(property);
    if (className != "TLanczosKernel") throw EReadError("Unknown kernel " + className + " in " + property.Name);
    // This resets the kernel's width too, so a stored width must follow the kernel's class.
    KernelResampler(bitmap, name).Kernel = TLanczosKernel{};
  } else if (name == "Resampler.Kernel.Width") {
    const double width = DoubleValue(property);
    // Phrased as a negated range so that NaN, which fails every comparison, is refused as well.
    if (!(width > 0 && width <= TLanczosKernel::kMaxWidth))
      throw EReadError("Kernel width " + std::to_string(width) + " out of range");
    KernelResampler(bitmap, name).Kernel.Width = width;
  } else if (name == "Resampler.KernelMode") {
    const std::string& mode = NameValue(property);
    TKernelResampler& resampler = KernelResampler(bitmap, name);
    if (mode == "kmDynamic")
      resampler.KernelMode = kmDynamic;
    else if (mode == "kmDefault")
      resampler.KernelMode = kmDefault;
    else
      throw EReadError("Unknown kernel mode " + mode + " in " + property.Name);
  } else if (name == "Resampler.TableSize") {
    KernelResampler(bitmap, name).TableSize = IntValue(property);
  } else {
    throw EReadError("Unknown image property " + property.Name);
  }
}
