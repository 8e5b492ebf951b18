// The clock at the display scale of the Wine prefix. Wine reports the prefix's "LogPixels"
// (HKCU\Control Panel\Desktop) to every process it starts as the scale of every monitor, so each
// scale runs in a process of its own: this program started again, with the scale it is to see.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/app/ClockWindowFixture.h"

namespace {

constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kLogPixels[] = "LogPixels";
// Set for the started program: the dpi it runs at.
constexpr char kScaleVariable[] = "LUMIDAL_TEST_DPI";

// The prefix's LogPixels while the object lives; the value from before (or none) comes back after.
class TPrefixLogPixels {
 public:
  explicit TPrefixLogPixels(DWORD dpi) {
    DWORD size = sizeof FSaved;
    FHadValue = RegGetValueA(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, RRF_RT_REG_DWORD, nullptr, &FSaved, &size) ==
                ERROR_SUCCESS;
    Set(dpi);
  }
  ~TPrefixLogPixels() {
    if (FHadValue)
      Set(FSaved);
    else
      RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktopKey, kLogPixels);
  }
  TPrefixLogPixels(const TPrefixLogPixels&) = delete;
  TPrefixLogPixels& operator=(const TPrefixLogPixels&) = delete;

 private:
  static void Set(DWORD dpi) {
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, REG_DWORD, &dpi, sizeof dpi), ERROR_SUCCESS);
  }
  DWORD FSaved = 0;
  bool FHadValue = false;
};

// Runs this program again with only the window's test, at dpi; its exit status (0: passed).
DWORD RunAtScale(int dpi) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=DisplayScaleWindow.*";
  SetEnvironmentVariableA(kScaleVariable, std::to_string(dpi).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA(kScaleVariable, nullptr);
  if (!started) return DWORD(-1);
  WaitForSingleObject(process.hProcess, 60000);
  DWORD status = DWORD(-1);
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

TEST(DisplayScale, TheClockTakesThePrefixScale) {
  if (std::getenv(kScaleVariable)) GTEST_SKIP() << "started at a scale";
  for (int dpi : {144, 192, 96}) {
    const TPrefixLogPixels logPixels{DWORD(dpi)};
    EXPECT_EQ(RunAtScale(dpi), 0u) << "at " << dpi << " dpi (its output is above)";
  }
}

using DisplayScaleWindow = ClockWindowTest;

TEST_F(DisplayScaleWindow, ShowsTheFrameRenderedAtThatScale) {
  const char* scale = std::getenv(kScaleVariable);
  if (!scale) GTEST_SKIP() << "run by DisplayScale.TheClockTakesThePrefixScale";
  const int dpi = std::atoi(scale);
  struct TCase {
    int Dpi, Side;
  } cases[] = {{96, 196}, {144, 294}, {192, 392}};
  const auto* c = std::find_if(std::begin(cases), std::end(cases), [dpi](const TCase& c) { return c.Dpi == dpi; });
  ASSERT_NE(c, std::end(cases)) << dpi;

  TForm1& clock = Create();
  EXPECT_EQ(clock.Dpi(), dpi);
  EXPECT_EQ(clock.Width(), c->Side);
  EXPECT_EQ(clock.Height(), c->Side);
  EXPECT_EQ(clock.Left(), Screen->Width() - c->Side) << "the first run's place, the top right corner";
  for (TTimeOfDay time : {TTimeOfDay{10, 10, 10, 0}, TTimeOfDay{10, 10, 11, 0}, TTimeOfDay{3, 0, 15, 0}}) {
    clock.LocalTime = [time] { return time; };
    clock.Timer1Timer(nullptr);
    EXPECT_TRUE(PushedFrameIs(clock, dpi, time)) << time.Hour << ":" << time.Minute << ":" << time.Second;
  }
}

}  // namespace
