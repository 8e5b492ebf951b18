// lumidal-render as a developer runs it: its options, its errors, the two kinds of picture, and a
// form stream taken from a file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/common/Png.h"

namespace {

struct TRun {
  int Status;
  std::string Output;  // standard output and error
};

TRun Render(const std::string& args) {
  const std::string command = std::string(LUMIDAL_RENDER) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  TRun run{-1, {}};
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.Output.append(buffer, n);
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::filesystem::path Scratch(const char* name) { return std::filesystem::temp_directory_path() / name; }

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The clock window's form stream as the build compiled it.
const std::filesystem::path kForm1Stream = std::filesystem::path(LUMIDAL_BINARY_DIR) / "assets/TFORM1.bin";

TEST(RenderTool, BadArgumentsGiveOneLineAndStatus2) {
  for (const char* args :
       {"--time 25:00:00", "--time 10:10", "--hand-color pink", "--alpha 300", "--over 12345", "--text-color red",
        "--frobnicate", "--out", "--scale 0.5", "--scale 6", "--scale 2x", "--size 74", "--size 201", "--size 100%"}) {
    const TRun run = Render(args);
    EXPECT_EQ(run.Status, 2) << args;
    EXPECT_EQ(std::count(run.Output.begin(), run.Output.end(), '\n'), 1) << args << ": " << run.Output;
  }
  EXPECT_EQ(Render("--help").Status, 0);
}

TEST(RenderTool, WritesTheFrameAsPushedOrAsSeenOverAColour) {
  const auto raw = Scratch("lumidal-render-raw.png"), over = Scratch("lumidal-render-over.png");
  ASSERT_EQ(Render("--time 03:00:00 --no-glass --hand-color white --out " + raw.string()).Status, 0);
  ASSERT_EQ(Render("--time 03:00:00 --no-glass --hand-color white --over 3A6EA5 --out " + over.string()).Status, 0);
  const TRgbaImage frame = ReadPng(raw), seen = ReadPng(over);
  ASSERT_EQ(frame.Width, 196);
  ASSERT_EQ(seen.Height, 196);

  // Outside the ring: transparent black as pushed, the background alone as seen.
  EXPECT_EQ(frame.At(2, 2)[3], 0);
  const uint8_t blue[] = {0x3A, 0x6E, 0xA5, 255};
  EXPECT_TRUE(std::equal(blue, blue + 4, seen.At(2, 2)));
  // The hour hand at 3 o'clock, white at alpha about 175 over the transparent dial: pushed as white
  // (the colour as drawn) at that alpha; seen as white over about 80/255 of the blue.
  const uint8_t* hand = frame.At(130, 98);
  EXPECT_EQ(hand[0], 255);
  EXPECT_NEAR(hand[3], 175, 1);
  EXPECT_NEAR(seen.At(130, 98)[2], std::min(255.0, 255 + 0xA5 * (1 - 175 / 255.0)), 1);
  EXPECT_EQ(seen.At(130, 98)[3], 255);
  std::filesystem::remove(raw);
  std::filesystem::remove(over);
}

// The display scale and the clock's own size multiply, as the clock draws itself.
TEST(RenderTool, ScaleAndSizeRenderTheFrameAtThatSize) {
  struct TCase {
    const char* Args;
    int Side;
  } cases[] = {{"--scale 1", 196},  {"--scale 1.25", 245},         {"--scale 2", 392}, {"--size 75", 147},
               {"--size 150", 294}, {"--scale 2 --size 125", 490}, {"--size 100", 196}};
  const auto plain = Scratch("lumidal-render-plain.png"), scaled = Scratch("lumidal-render-scaled.png");
  ASSERT_EQ(Render("--time 03:00:00 --out " + plain.string()).Status, 0);
  for (const auto& c : cases) {
    const TRun run = Render(std::string("--time 03:00:00 ") + c.Args + " --out " + scaled.string());
    ASSERT_EQ(run.Status, 0) << run.Output;
    const TRgbaImage frame = ReadPng(scaled);
    EXPECT_EQ(frame.Width, c.Side) << c.Args;
    EXPECT_EQ(frame.Height, c.Side) << c.Args;
    // The hour hand at 3 o'clock, a third of its length from the centre.
    const int centre = c.Side / 2;
    EXPECT_NEAR(frame.At(centre + c.Side / 6, centre)[3], 175, 1) << c.Args;
    if (c.Side == 196) {
      EXPECT_EQ(frame.Rgba, ReadPng(plain).Rgba) << c.Args << " is the frame at 100 %";
    }
  }
  std::filesystem::remove(plain);
  std::filesystem::remove(scaled);
}

// At half a minute the second hand points down, its tail up: without it the frame differs along that
// line alone, where the hand's red was.
TEST(RenderTool, NoSecondHandLeavesOutTheSecondHandAlone) {
  const auto with = Scratch("lumidal-render-second.png"), without = Scratch("lumidal-render-no-second.png");
  ASSERT_EQ(Render("--time 03:00:30 --out " + with.string()).Status, 0);
  ASSERT_EQ(Render("--time 03:00:30 --no-second-hand --out " + without.string()).Status, 0);
  const TRgbaImage a = ReadPng(with), b = ReadPng(without);
  ASSERT_EQ(a.Width, b.Width);
  int differing = 0, differingOffTheHand = 0;
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x)
      if (!std::equal(a.At(x, y), a.At(x, y) + 4, b.At(x, y))) {
        ++differing;
        if (x < 95 || x > 101 || y < 86) ++differingOffTheHand;
      }
  EXPECT_GT(differing, 50);
  EXPECT_EQ(differingOffTheHand, 0);
  const uint8_t* onHand = a.At(98, 160);
  EXPECT_GT(onHand[0], onHand[1] + 40) << "red on the second hand";
  std::filesystem::remove(with);
  std::filesystem::remove(without);
}

TEST(RenderTool, AFormStreamFileRendersAsTheBuiltInStream) {
  const auto builtIn = Scratch("lumidal-render-builtin.png"), fromFile = Scratch("lumidal-render-file.png");
  const std::string args = "--time 10:10:10 --glass --out ";
  ASSERT_EQ(Render(args + builtIn.string()).Status, 0);
  const TRun run = Render(args + fromFile.string() + " --form " + kForm1Stream.string());
  ASSERT_EQ(run.Status, 0) << run.Output;
  EXPECT_EQ(run.Output, "");
  const TRgbaImage expected = ReadPng(builtIn), actual = ReadPng(fromFile);
  EXPECT_EQ(actual.Width, 196);
  EXPECT_EQ(actual.Rgba, expected.Rgba);
  std::filesystem::remove(builtIn);
  std::filesystem::remove(fromFile);
}

TEST(RenderTool, ADamagedFormStreamFileGivesOneLineAndStatus1) {
  const std::vector<uint8_t> good = ReadBytes(kForm1Stream);
  ASSERT_GT(good.size(), 2 * 153672u);
  // The face's Data value: its marker, then the byte count 153672.
  const std::vector<uint8_t> faceData = {'B', 'i', 't', 'm',  'a',  'p',  '.',  'D',
                                         'a', 't', 'a', 0x0A, 0x48, 0x58, 0x02, 0};
  const size_t marker =
      size_t(std::search(good.begin(), good.end(), faceData.begin(), faceData.end()) - good.begin()) + 11;
  ASSERT_LT(marker, good.size());

  std::vector<uint8_t> altered = good;
  altered[marker] = 0x0C;  // no such value type
  std::vector<uint8_t> noPixels(good.begin(), good.begin() + std::ptrdiff_t(marker) + 1);
  for (uint8_t b : {8, 0, 0, 0, 0, 0, 0, 0, 196, 0, 0, 0}) noPixels.push_back(b);  // a block of 0 x 196
  noPixels.insert(noPixels.end(), good.begin() + std::ptrdiff_t(marker) + 5 + 153672, good.end());
  // Objects nested 45000 deep, four bytes a level: 180 KB that would overflow a 1 MB stack.
  std::vector<uint8_t> nested = {'L', 'F', 'S', '1', 1, 'T', 0, 0};
  for (int i = 1; i < 45000; ++i) nested.insert(nested.end(), {1, 'T', 0, 0});
  nested.insert(nested.end(), 45000, 0);

  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;  // nothing written for the missing file
    const char* Reason;
    uintmax_t SparseSize = 0;  // instead of the bytes, a file of zeros this long
  };
  const TCase cases[] = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)),
       "Form stream ends too early"},
      {"altered-marker", altered, "Unknown value type in form stream"},
      {"no-pixels", noPixels, "Image data with no pixels: 0 x 196"},
      {"nested", nested, "Form stream nested deeper than 64 levels"},
      {"missing", {}, "cannot open: No such file or directory"},
      {"huge", {}, "larger than 67108864 bytes", (uintmax_t(64) << 20) + 1},
  };
  for (const TCase& c : cases) {
    const auto file = Scratch((std::string("lumidal-render-") + c.Name + ".bin").c_str());
    const auto out = Scratch("lumidal-render-damaged.png");
    std::filesystem::remove(file);
    std::filesystem::remove(out);
    if (!c.Bytes.empty()) WriteBytes(file, c.Bytes);
    if (c.SparseSize != 0) {
      WriteBytes(file, {});
      std::filesystem::resize_file(file, c.SparseSize);
    }
    const TRun run = Render("--form " + file.string() + " --out " + out.string());
    EXPECT_EQ(run.Status, 1) << c.Name << ": " << run.Output;
    EXPECT_EQ(run.Output, "lumidal-render: " + file.string() + ": " + c.Reason + "\n") << c.Name;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.Name;
    std::filesystem::remove(file);
  }
}

}  // namespace
