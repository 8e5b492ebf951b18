// The resources of both built Windows programs, read back from the executables with our own PE
// reader: the form stream carries the face and glass exactly as assets/ holds them, the icon group
// lists its nine images and each of them is there and shows the clock, and the version record
// holds the program's versions and strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "forms/FormStream.h"
#include "tests/resources/PeResources.h"
#include "tests/resources/VersionRecord.h"
#include "tools/common/Png.h"

namespace {

struct TProgram {
  const char* Name;
  const char* Path;
  uint16_t Machine;
  bool Pe32Plus;
};

void PrintTo(const TProgram& program, std::ostream* out) { *out << program.Name; }

const TProgram kPrograms[] = {
    {"win64", LUMIDAL_WIN64_PROGRAM, 0x8664, true},
    {"win32", LUMIDAL_WIN32_PROGRAM, 0x014C, false},
};

constexpr uint32_t kDataBlockSize = 153672;  // 8 + 196 x 196 x 4

std::vector<uint8_t> DataBlock(const char* png) {
  return RgbaToDataBlock(ReadPng(std::string(LUMIDAL_SOURCE_DIR "/assets/") + png));
}

// How often `needle` occurs in `haystack`.
int Occurrences(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle) {
  int count = 0;
  for (auto at = haystack.begin();
       (at = std::search(at, haystack.end(), needle.begin(), needle.end())) != haystack.end(); ++at)
    ++count;
  return count;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | uint32_t(U16(b, at + 2)) << 16; }

// One entry of an icon group: a picture's size and depth and the RT_ICON that holds it.
struct TGroupEntry {
  int Size, Bits;
  uint32_t Bytes;
  uint16_t Id;
};

// The group's entries, its layout checked on the way (reported at the caller's line).
#define ReadIconGroup(group) ReadIconGroup_(__FILE__, __LINE__, group)
std::vector<TGroupEntry> ReadIconGroup_(const char* file, int line, const std::vector<uint8_t>& group) {
  const ::testing::ScopedTrace trace(file, line, "the icon group read here");
  EXPECT_EQ(U16(group, 0), 0);
  EXPECT_EQ(U16(group, 2), 1) << "an icon group, not a cursor group";
  std::vector<TGroupEntry> entries;
  for (size_t i = 0, n = U16(group, 4); i < n; ++i) {
    const size_t e = 6 + 14 * i;
    const int size = group.at(e) == 0 ? 256 : group.at(e);
    EXPECT_EQ(group.at(e + 1), group.at(e)) << "square pictures";
    entries.push_back({size, U16(group, e + 6), U32(group, e + 8), U16(group, e + 12)});
  }
  EXPECT_EQ(group.size(), 6 + 14 * entries.size());
  return entries;
}

// An RT_ICON image decoded: the colour of each pixel, top row first, and its AND mask bit.
struct TIconImage {
  int Size = 0, Bits = 0;
  std::vector<std::array<int, 4>> Rgba;  // alpha 255 for the 8- and 24-bit images
  std::vector<bool> Masked;              // the AND mask: true where the screen shows through

  const std::array<int, 4>& At(int x, int y) const { return Rgba[size_t(y * Size + x)]; }
  bool MaskedAt(int x, int y) const { return Masked[size_t(y * Size + x)]; }
};

// The image, its header and size checked on the way (reported at the caller's line).
#define DecodeIcon(dib) DecodeIcon_(__FILE__, __LINE__, dib)
TIconImage DecodeIcon_(const char* file, int line, const std::vector<uint8_t>& dib) {
  const ::testing::ScopedTrace trace(file, line, "the icon image decoded here");
  TIconImage image;
  EXPECT_EQ(U32(dib, 0), 40u) << "BITMAPINFOHEADER";
  image.Size = int(U32(dib, 4));
  EXPECT_EQ(int(U32(dib, 8)), 2 * image.Size) << "the height counts the colours and the mask";
  EXPECT_EQ(U16(dib, 12), 1);
  image.Bits = U16(dib, 14);
  EXPECT_EQ(U32(dib, 16), 0u) << "uncompressed";
  const size_t colors = image.Bits == 8 ? (U32(dib, 32) ? U32(dib, 32) : 256) : 0;
  const size_t palette = 40, pixels = palette + 4 * colors;
  const size_t stride = (size_t(image.Size) * size_t(image.Bits) + 31) / 32 * 4;
  const size_t maskStride = (size_t(image.Size) + 31) / 32 * 4;
  const size_t mask = pixels + stride * size_t(image.Size);
  EXPECT_EQ(dib.size(), mask + maskStride * size_t(image.Size)) << image.Size << " px, " << image.Bits << " bits";
  for (int y = 0; y < image.Size; ++y) {
    const size_t fromBottom = size_t(image.Size - 1 - y);  // both bitmaps store their rows bottom up
    const size_t row = pixels + stride * fromBottom, maskRow = mask + maskStride * fromBottom;
    for (int x = 0; x < image.Size; ++x) {
      std::array<int, 4> rgba{0, 0, 0, 255};
      if (image.Bits == 8) {
        const size_t c = palette + 4 * size_t(dib.at(row + size_t(x)));
        rgba = {dib.at(c + 2), dib.at(c + 1), dib.at(c), 255};
      } else if (image.Bits == 24) {
        const size_t p = row + 3 * size_t(x);
        rgba = {dib.at(p + 2), dib.at(p + 1), dib.at(p), 255};
      } else {
        const size_t p = row + 4 * size_t(x);
        rgba = {dib.at(p + 2), dib.at(p + 1), dib.at(p), dib.at(p + 3)};
      }
      image.Rgba.push_back(rgba);
      image.Masked.push_back((dib.at(maskRow + size_t(x / 8)) & (0x80 >> (x % 8))) != 0);
    }
  }
  return image;
}

class ProgramResources : public testing::TestWithParam<TProgram> {
 protected:
  static void SetUpTestSuite() {
    for (const TProgram& p : kPrograms) Programs().emplace(p.Path, std::make_unique<TPeResources>(p.Path));
  }
  static void TearDownTestSuite() { Programs().clear(); }

  const TPeResources& Program() const { return *Programs().at(GetParam().Path); }

  std::map<int, std::map<int, TIconImage>> IconImages() const {  // by size, then bits per pixel
    std::map<int, std::map<int, TIconImage>> images;
    for (const TGroupEntry& e : ReadIconGroup(Program().Find(kRtGroupIcon, u"MAINICON"))) {
      TIconImage image = DecodeIcon(Program().Find(kRtIcon, e.Id));
      images[image.Size][image.Bits] = std::move(image);
    }
    return images;
  }

 private:
  static std::map<std::string, std::unique_ptr<TPeResources>>& Programs() {
    static std::map<std::string, std::unique_ptr<TPeResources>> programs;
    return programs;
  }
};

TEST_P(ProgramResources, IsAnExecutableOfItsTarget) {
  EXPECT_EQ(Program().Machine(), GetParam().Machine);
  EXPECT_EQ(Program().IsPe32Plus(), GetParam().Pe32Plus);
  EXPECT_EQ(Program().Subsystem(), 2) << "a windowed program, without a console";
  // Windows 7: the program imports functions that Windows XP lacks (GetTickCount64 among them).
  EXPECT_EQ(Program().SubsystemVersion(), (std::pair<uint16_t, uint16_t>{6, 1}));
}

// The form stream's two Data blocks, each marked 0x0A and counted 153672, equal the blocks made
// from the committed PNGs byte for byte, and stand where the form loads them from.
TEST_P(ProgramResources, FormResourceCarriesFaceAndGlassByteForByte) {
  const std::vector<uint8_t>& form = Program().Find(kRtRcData, u"TFORM1");
  const TFormObject root = ReadFormStream(form);
  const TFormObject* layered = FindFormObject(root, "LayeredForm1");
  const TFormObject* list = FindFormObject(root, "Bitmap32List1");
  ASSERT_TRUE(layered && list);
  const TFormProperty* faceData = FindFormProperty(layered->Properties, "Bitmap.Data");
  const TFormProperty* bitmaps = FindFormProperty(list->Properties, "Bitmaps");
  ASSERT_TRUE(faceData && bitmaps);
  ASSERT_EQ(CollectionValue(*bitmaps).Items.size(), 1u);
  const TFormProperty* glassData = FindFormProperty(CollectionValue(*bitmaps).Items[0], "Bitmap.Data");
  ASSERT_TRUE(glassData);

  const std::pair<const char*, const TFormProperty*> images[] = {{"face.png", faceData}, {"glass.png", glassData}};
  for (const auto& [png, property] : images) {
    SCOPED_TRACE(png);
    const std::vector<uint8_t> block = DataBlock(png);
    ASSERT_EQ(block.size(), kDataBlockSize);
    EXPECT_TRUE(BinaryValue(*property) == block);
    std::vector<uint8_t> marked = {0x0A, 0x48, 0x58, 0x02, 0x00};  // 153672 = 0x00025848
    marked.insert(marked.end(), block.begin(), block.end());
    EXPECT_EQ(Occurrences(form, marked), 1);
  }
}

TEST_P(ProgramResources, IconGroupListsNineImagesEachPresent) {
  const std::vector<TGroupEntry> entries = ReadIconGroup(Program().Find(kRtGroupIcon, u"MAINICON"));
  std::set<std::pair<int, int>> listed;
  for (const TGroupEntry& e : entries) {
    SCOPED_TRACE(testing::Message() << e.Size << " px, " << e.Bits << " bits, RT_ICON " << e.Id);
    listed.insert({e.Size, e.Bits});
    const std::vector<uint8_t>& icon = Program().Find(kRtIcon, e.Id);
    EXPECT_EQ(icon.size(), e.Bytes);
    const TIconImage image = DecodeIcon(icon);
    EXPECT_EQ(image.Size, e.Size);
    EXPECT_EQ(image.Bits, e.Bits);
  }
  const std::set<std::pair<int, int>> expected = {{16, 8},  {16, 24}, {16, 32}, {32, 8}, {32, 24},
                                                  {32, 32}, {48, 8},  {48, 24}, {48, 32}};
  EXPECT_EQ(entries.size(), 9u);
  EXPECT_EQ(listed, expected);
}

// The three depths of a size show one picture: one AND mask, clear exactly where the 32-bit image
// is at least half opaque; the 24-bit colours those of the 32-bit image, the 8-bit ones within
// what a 255-colour palette loses. And the picture is the clock the right way up: transparent
// corners, an opaque dial, and the dark hands, at about ten past ten, above its centre.
TEST_P(ProgramResources, IconImagesShowTheClockAtEveryDepth) {
  for (const auto& [size, depths] : IconImages()) {
    SCOPED_TRACE(testing::Message() << size << " px");
    ASSERT_EQ(depths.size(), 3u);
    const TIconImage& full = depths.at(32);
    int maskOffAlpha = 0, darkCount = 0;
    double darkY = 0;
    std::map<int, int> maskOffFull, maskedNotBlack, worstError;  // by bits per pixel
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const auto& p = full.At(x, y);
        maskOffAlpha += full.MaskedAt(x, y) != (p[3] < 128);
        for (int bits : {8, 24}) {
          const TIconImage& image = depths.at(bits);
          const auto& q = image.At(x, y);
          maskOffFull[bits] += image.MaskedAt(x, y) != full.MaskedAt(x, y);
          for (int c = 0; c < 3; ++c) {
            if (image.MaskedAt(x, y))
              maskedNotBlack[bits] += q[c] != 0;
            else
              worstError[bits] = std::max(worstError[bits], std::abs(q[c] - p[c]));
          }
        }
        // The hands: near-black pixels inside the minute marks.
        const double r = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0);
        if (r < 0.6 * size / 2 && p[3] >= 128 && p[0] + p[1] + p[2] < 3 * 48) {
          darkY += y + 0.5;
          ++darkCount;
        }
      }
    EXPECT_EQ(maskOffAlpha, 0);
    for (int bits : {8, 24}) {
      SCOPED_TRACE(testing::Message() << bits << " bits");
      EXPECT_EQ(maskOffFull[bits], 0);
      EXPECT_EQ(maskedNotBlack[bits], 0) << "a masked pixel must be black";
    }
    EXPECT_EQ(worstError[24], 0);
    EXPECT_LE(worstError[8], 8);

    const int last = size - 1, mid = size / 2;
    for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) EXPECT_EQ(full.At(x, y)[3], 0);
    EXPECT_GE(full.At(mid, mid + size / 4)[3], 200);
    ASSERT_GT(darkCount, 0);
    EXPECT_LT(darkY / darkCount, size / 2.0 - size / 32.0) << "the hands stand above the centre";
  }
}

// The parts of a version written "a.b.c.d".
std::vector<uint16_t> VersionParts(std::string_view text) {
  std::vector<uint16_t> parts;
  for (size_t start = 0;;) {
    const size_t dot = std::min(text.find('.', start), text.size());
    parts.push_back(uint16_t(std::stoi(std::string(text.substr(start, dot - start)))));
    if (dot == text.size()) return parts;
    start = dot + 1;
  }
}

std::u16string Widened(std::string_view text) { return {text.begin(), text.end()}; }

// The versions are the project's (CMakeLists.txt): the files carry its four parts, the product its
// major and minor version.
TEST_P(ProgramResources, VersionRecordHoldsVersionsAndStrings) {
  const std::vector<uint16_t> project = VersionParts(LUMIDAL_VERSION);
  ASSERT_EQ(project.size(), 4u);
  const TVersionBlock root = ReadVersionRecord(Program().Find(kRtVersion, uint16_t(1)));
  const TFixedVersions fixed = ReadFixedVersions(root);
  EXPECT_EQ(fixed.File, project);
  EXPECT_EQ(fixed.Product, (std::vector<uint16_t>{project[0], project[1], 0, 0}));

  // US English in code page 1252, named alike by the string table and the translation list.
  const TVersionBlock& strings = root.Child(u"StringFileInfo").Child(u"040904E4");
  const std::vector<uint8_t>& translation = root.Child(u"VarFileInfo").Child(u"Translation").Bytes;
  EXPECT_EQ(translation, (std::vector<uint8_t>{0x09, 0x04, 0xE4, 0x04}));

  const std::pair<std::u16string, std::u16string> expected[] = {
      {u"FileDescription", u"Quorvane Desktop Clock"},
      {u"Comments", u"FREEWARE"},
      {u"FileVersion", Widened(LUMIDAL_VERSION)},
      {u"ProductVersion", Widened(LUMIDAL_PRODUCT_VERSION)},
      {u"ProductName", u"Quorvane Desktop Clock"},
      {u"CompanyName", u"Quorvane"},
      {u"InternalName", u"lumidal.exe"},
      {u"OriginalFilename", u"lumidal.exe"},
  };
  for (const auto& [key, value] : expected) {
    SCOPED_TRACE(ResourceIdText(key));
    EXPECT_TRUE(strings.Child(key).IsText);
    EXPECT_TRUE(strings.Child(key).Text == value) << ResourceIdText(strings.Child(key).Text);
  }
}

TEST_P(ProgramResources, ManifestDeclaresScaleAwarenessWindowsVersionsAndNoElevation) {
  const std::vector<uint8_t>& bytes = Program().Find(kRtManifest, uint16_t(1));
  const std::string manifest(bytes.begin(), bytes.end());
  for (const char* part : {
           ">PerMonitorV2, PerMonitor</dpiAwareness>",  // Windows 10 1703 on, then 1607
           ">true/pm</dpiAware>",                       // per monitor on 8.1, system-wide on 7 and 8
           "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",    // Windows 7
           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",    // 8
           "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",    // 8.1
           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",    // 10 and 11
           "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
       })
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramResources, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<TProgram>& info) { return std::string(info.param.Name); });

// The reader stops at the file's end: an executable cut short, or a file that is no executable,
// raises EPeError rather than reading past it.
TEST(PeResources, RejectsTruncatedAndForeignFiles) {
  std::ifstream in(LUMIDAL_WIN64_PROGRAM, std::ios::binary);
  const std::vector<uint8_t> program{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(program.size(), 4096u);
  std::ifstream png(LUMIDAL_SOURCE_DIR "/assets/face.png", std::ios::binary);
  const std::vector<uint8_t> foreign{std::istreambuf_iterator<char>(png), std::istreambuf_iterator<char>()};
  // The face's pixels lie inside the form resource's data: cut the file there.
  const std::vector<uint8_t> face = DataBlock("face.png");
  const auto inResources = std::search(program.begin(), program.end(), face.begin(), face.end());
  ASSERT_NE(inResources, program.end());

  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"empty", {}},
      {"headers cut", std::vector<uint8_t>(program.begin(), program.begin() + 200)},
      {"resources cut", std::vector<uint8_t>(program.begin(), inResources + 1000)},
      {"a PNG", foreign},
  };
  for (const auto& [name, bytes] : cases) EXPECT_THROW(TPeResources{bytes}, EPeError) << name;
}

}  // namespace
