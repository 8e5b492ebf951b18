// lumidal-render as a developer runs it: its options, its errors, and the two kinds of picture.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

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

TEST(RenderTool, BadArgumentsGiveOneLineAndStatus2) {
  for (const char* args : {"--time 25:00:00", "--time 10:10", "--hand-color pink", "--alpha 300", "--over 12345",
                           "--text-color red", "--frobnicate", "--out"}) {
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

}  // namespace
