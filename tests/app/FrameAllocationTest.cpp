// The clock draws a frame every second all day: once its first frames are done, a frame of the
// real clock (artwork, composition, drawing, glass) must not touch the heap, whatever the time.
#include <gtest/gtest.h>

#include "app/dial/OffscreenClock.h"
#include "assets/Form1Stream.h"
#include "tests/support/AllocationCounter.h"

namespace {

TEST(FrameAllocation, FramesAfterTheFirstAllocateNothing) {
  for (int dpi : {96, 192}) {                   // at 100 % and at 200 %
    TOffscreenClock clock(Form1Stream(), dpi);  // activated: the first frame is done
    clock.SetGlass(true);
    clock.Frame().SetHitDisc(true);  // as the Windows program pushes its frames
    clock.SetTime({10, 9, 59, 0});
    clock.Render();  // and the first with the glass
    clock.SetTextColor(TColor::Bgr(0x101070));
    const uint64_t before = HeapAllocationCount();
    // A new minute turns every hand, so each bar is worked out afresh.
    for (TTimeOfDay time : {TTimeOfDay{10, 10, 0, 0}, TTimeOfDay{10, 10, 1, 0}, TTimeOfDay{10, 11, 30, 0}}) {
      clock.SetTime(time);
      clock.Render();
    }
    EXPECT_EQ(HeapAllocationCount() - before, 0u) << dpi << " dpi";
  }
}

}  // namespace
