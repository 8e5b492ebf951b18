// A clock runs for months: its tick path driven through 100,000 frames (the time seam stepping
// through the seconds) ends holding the kernel handles, GDI objects and committed memory it held
// after the first thousand. A program of its own, as it measures the whole process.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "tests/app/ClockWindowFixture.h"

namespace {

// What the process may gain between the two measurements without a leak: not one handle or GDI
// object, and 2 MiB of memory. Wine's heap commits memory in steps of 1.5 MiB, and takes one such
// step some thousand frames into a run (our frame itself allocates nothing once the first is
// done: FrameAllocationTest); a leak of 22 bytes a frame or more exceeds it.
constexpr size_t kCommittedTolerance = 2 << 20;

// The measurements count what they are meant to: objects made and released, and memory committed
// and released, show in them. (A platform where a count reads nothing would pass any long run.)
TEST(ProcessResources, CountWhatIsMadeAndReleased) {
  const TProcessResources before = CurrentProcessResources();
  std::vector<HANDLE> events;
  std::vector<HGDIOBJ> brushes;
  for (int i = 0; i < 5; ++i) events.push_back(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  for (int i = 0; i < 7; ++i) brushes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
  auto block = std::make_unique<char[]>(4 << 20);
  std::fill_n(block.get(), 4 << 20, char(1));
  const TProcessResources during = CurrentProcessResources();
  EXPECT_EQ(during.Handles, before.Handles + 5);
  EXPECT_EQ(during.GdiObjects, before.GdiObjects + 7);
  EXPECT_GE(during.CommittedBytes, before.CommittedBytes + (4u << 20));
  for (HANDLE e : events) CloseHandle(e);
  for (HGDIOBJ b : brushes) DeleteObject(b);
  const TProcessResources after = CurrentProcessResources();
  EXPECT_EQ(after.Handles, before.Handles);
  EXPECT_EQ(after.GdiObjects, before.GdiObjects);
}

class LongRunTest : public ClockWindowTest {};

TEST_F(LongRunTest, HundredThousandFramesEndWhereTheFirstThousandLeftOff) {
  // The window stays hidden: shown on a virtual display, each frame costs Wine's X11 driver
  // several milliseconds more, which would stretch the run over many minutes; the clock's own
  // code takes the same path either way.
  TForm1& clock = Create();
  RunIntro(clock);  // the intro, so that the frames are those of a running clock
  int second = 0;
  clock.Dial().LocalTime = [&] { return TTimeOfDay{second / 3600 % 24, second / 60 % 60, second % 60, 0}; };
  // Each tick, and then the messages that came meanwhile, as the message loop has them: the
  // window system's own events pile up in a process that stops taking them.
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i, ++second) {
      FireTick();
      Application->ProcessMessages();
    }
  };

  run(1000);
  const TProcessResources settled = CurrentProcessResources();
  run(99'000);
  const TProcessResources end = CurrentProcessResources();

  std::printf("after 1,000 frames: %ld handles, %ld GDI objects, %zu bytes committed; after 100,000: %ld, %ld, %zu\n",
              settled.Handles, settled.GdiObjects, settled.CommittedBytes, end.Handles, end.GdiObjects,
              end.CommittedBytes);
  EXPECT_EQ(end.Handles, settled.Handles);
  EXPECT_EQ(end.GdiObjects, settled.GdiObjects);
  EXPECT_LE(end.CommittedBytes, settled.CommittedBytes + kCommittedTolerance)
      << "committed after 1,000 frames: " << settled.CommittedBytes << " bytes; after 100,000: " << end.CommittedBytes;
}

}  // namespace
