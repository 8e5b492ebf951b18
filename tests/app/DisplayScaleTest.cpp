// The clock at the display scale of the Wine prefix: Wine reports the prefix's "LogPixels"
// (HKCU\Control Panel\Desktop) to every process it starts as the scale of every monitor, so the
// program runs once for each scale, which display-scale.sh sets in the prefix and names in
// LUMIDAL_TEST_DPI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "tests/app/ClockWindowFixture.h"

namespace {

constexpr char kScaleVariable[] = "LUMIDAL_TEST_DPI";

// Runs only at a scale that display-scale.sh has set; elsewhere it makes nothing.
class DisplayScaleWindow : public ClockWindowTest {
 protected:
  void SetUp() override {
    if (!std::getenv(kScaleVariable)) GTEST_SKIP() << "run by display-scale.sh, which sets the prefix's scale";
    ClockWindowTest::SetUp();
  }
  void TearDown() override {
    if (std::getenv(kScaleVariable)) ClockWindowTest::TearDown();
  }
};

TEST_F(DisplayScaleWindow, ShowsTheFrameRenderedAtThatScale) {
  const int dpi = std::atoi(std::getenv(kScaleVariable));
  struct TCase {
    int Dpi, Side;
  } cases[] = {{96, 196}, {144, 294}, {192, 392}};
  const auto* c = std::find_if(std::begin(cases), std::end(cases), [dpi](const TCase& c) { return c.Dpi == dpi; });
  ASSERT_NE(c, std::end(cases)) << dpi;

  TForm1& clock = Create();
  EXPECT_EQ(clock.Dial().Dpi(), dpi);
  EXPECT_EQ(clock.Width(), c->Side);
  EXPECT_EQ(clock.Height(), c->Side);
  EXPECT_EQ(clock.Left(), Screen->Width() - c->Side) << "the first run's place, the top right corner";
  for (TTimeOfDay time : {TTimeOfDay{10, 10, 10, 0}, TTimeOfDay{10, 10, 11, 0}, TTimeOfDay{3, 0, 15, 0}}) {
    clock.Dial().LocalTime = [time] { return time; };
    FireTick();
    EXPECT_TRUE(PushedFrameIs(clock, dpi, time)) << time.Hour << ":" << time.Minute << ":" << time.Second;
  }
}

}  // namespace
