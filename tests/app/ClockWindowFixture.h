#pragma once
// The clock window as the program makes it, from its real stream and in a set of clocks, with the
// clock's settings cleared in the registry of the test's Wine prefix before and after each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/core/ClockSet.h"
#include "app/dial/OffscreenClock.h"
#include "app/win/ClockWindow.h"
#include "assets/Form1Stream.h"
#include "settings/SettingsStore.h"
#include "tests/support/WinTestSupport.h"

constexpr const char* kTitle = kProductTitle;

inline void ClearSettings() {
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Quorvane\\Lumidal");
  DeleteSetting(kRunKey, kAutostartValue);
}

// Stores a text (REG_SZ) where the clock expects a number: ASSERT_TRUE(StoreText(...)).
inline ::testing::AssertionResult StoreText(const char* name, const char* text) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quorvane\\Lumidal\\Settings", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return ::testing::AssertionFailure() << "cannot create the settings key for " << name;
  const LONG result =
      RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(strlen(text) + 1));
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return ::testing::AssertionFailure() << "cannot store " << name;
  return ::testing::AssertionSuccess();
}

// Whether the frame the clock window last pushed is the one the clock drawn without a window gives
// at that display scale (dpi) and time, with the window's dial state, as lumidal-render --scale
// renders it: window and frame round(196 x dpi / 96) a side, every pixel the same.
inline ::testing::AssertionResult PushedFrameIs(TForm1& clock, int dpi, TTimeOfDay time) {
  // One reference clock for each scale, its artwork drawn once.
  static std::map<int, std::unique_ptr<TOffscreenClock>> references;
  auto& made = references[dpi];
  if (!made) made = std::make_unique<TOffscreenClock>(Form1Stream(), dpi);
  TOffscreenClock& reference = *made;
  reference.SetTime(time);
  reference.SetGlass(clock.Dial().Glass());
  reference.SetTextColor(clock.Dial().TextColor());
  reference.SetHandColor(clock.Dial().HandColor());
  reference.Render();
  TFrameTarget& expected = *reference.Frame().Dib();
  TFrameTarget& pushed = *clock.LayeredForm1->Dib();
  RECT window{};
  GetWindowRect(clock.Handle(), &window);
  if (window.right - window.left != expected.Width() || window.bottom - window.top != expected.Height())
    return ::testing::AssertionFailure() << "the window is " << window.right - window.left << " x "
                                         << window.bottom - window.top << ", not " << expected.Width() << " a side";
  if (pushed.Width() != expected.Width() || pushed.Height() != expected.Height())
    return ::testing::AssertionFailure() << "the frame is " << pushed.Width() << " x " << pushed.Height() << ", not "
                                         << expected.Width() << " a side";
  const size_t pixels = size_t(expected.Width()) * size_t(expected.Height());
  const auto mismatch = std::mismatch(pushed.Bits(), pushed.Bits() + pixels, expected.Bits());
  if (mismatch.first != pushed.Bits() + pixels) {
    const size_t at = size_t(mismatch.first - pushed.Bits());
    return ::testing::AssertionFailure() << "pixel " << at % size_t(expected.Width()) << ","
                                         << at / size_t(expected.Width()) << " is " << std::hex << *mismatch.first
                                         << ", not " << *mismatch.second;
  }
  return ::testing::AssertionSuccess();
}

// Which of two top-level windows lies above the other.
inline bool Above(HWND upper, HWND lower) {
  for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == upper) return true;
    if (w == lower) return false;
  }
  return false;
}

// Runs the timer's handler, as a tick of the timer would.
inline void Fire(TTimer* timer) { timer->OnTimer()(timer); }

// The set a test's clock belongs to: the program's set (app/win/WinClocks.h) but for its one
// timer, which fires when the test says, over a steady clock that stands still between firings.
// It opens no clock itself: the fixture makes the clock in it, and the tests of several clocks
// take the program's own set (WinClocksTest.cpp).
class TTestClockSet : private TClockPlatformPort, private TTickTimerPort {
 public:
  TClockSet& Set() { return FSet; }
  // The timer fires if it is armed, the steady clock moved on to when it was due: the ticks due
  // then run. Returns whether it was armed.
  bool Fire() {
    if (!FDue) return false;
    FNow = *FDue;
    FDue.reset();
    FSet.Ticker().Fired();
    return true;
  }
  // What the timer was last armed for, in milliseconds from then.
  unsigned Interval() const { return FInterval; }

 private:
  // --- TClockPlatformPort
  TClockController& OpenClock(int number) override {
    throw Exception("the tests' set opens no clock " + std::to_string(number));
  }
  void DiscardClock(TClockController&) override {}
  void ShowError(const std::string& message) override { Application->HandleException(Exception(message)); }

  // --- TTickTimerPort
  void StartTickTimer(unsigned milliseconds) override {
    FInterval = milliseconds;
    FDue = FNow + milliseconds;
  }
  void StopTickTimer() override { FDue.reset(); }
  uint64_t SteadyMilliseconds() const override { return FNow; }

  uint64_t FNow = 1'000'000;
  std::optional<uint64_t> FDue;
  unsigned FInterval = 0;
  TRegistryClockStore FStore;
  TClockSet FSet{*this, FStore, *this};
};

// The intro: a run of Timer2 after another while the clock arms it again; how many ran.
inline int RunIntro(TForm1& clock) {
  int runs = 0;
  do {
    Fire(clock.Timer2);
  } while (clock.Timer2->Enabled() && ++runs < 100);
  return runs + 1;
}

class ClockWindowTest : public TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    Application->SetTitle(kTitle);
    RegisterClockClasses();
    ClearSettings();
  }
  void TearDown() override {
    TAppTest::TearDown();
    Form1 = nullptr;
    ClearSettings();
  }

  // The window as the program makes it, the first clock of the set; an error in its start is
  // shown in the error box.
  TForm1& Create() {
    Application->CreateForm(Form1, FClocks.Set(), 1);
    return *Form1;
  }

  // The set's timer fires, as it does when the clock's next tick is due; nothing when none is asked.
  void FireTick() { FClocks.Fire(); }
  // Whether the clock has asked for its next tick, and in how many milliseconds.
  bool TickArmed(const TForm1& clock) { return FClocks.Set().Ticker().Armed(&clock); }
  unsigned TickInterval() const { return FClocks.Interval(); }

  // The checked item of a submenu.
  static TMenuItem* Checked(TMenuItem* submenu) {
    for (int i = 0; i < submenu->Count(); ++i)
      if (submenu->Items(i)->Checked()) return submenu->Items(i);
    return nullptr;
  }

  // Whether the clock's settings hold the value `name` as expected, read as ReadIntSetting or
  // ReadBoolSetting reads it; the failure says what is there instead. Checked at the caller's line:
  // EXPECT_TRUE(StoredIs(kPosLeft, 300)).
  static ::testing::AssertionResult StoredIs(const char* name, int32_t expected) {
    if (!SettingExists(kSettingsKey, name)) return ::testing::AssertionFailure() << name << " is not stored";
    const int32_t stored = ReadIntSetting(kSettingsKey, name);
    if (stored != expected) return ::testing::AssertionFailure() << name << " holds " << stored << ", not " << expected;
    return ::testing::AssertionSuccess();
  }
  static ::testing::AssertionResult StoredBoolIs(const char* name, bool expected) {
    if (!SettingExists(kSettingsKey, name)) return ::testing::AssertionFailure() << name << " is not stored";
    const bool stored = ReadBoolSetting(kSettingsKey, name);
    if (stored != expected) return ::testing::AssertionFailure() << name << " holds " << stored << ", not " << expected;
    return ::testing::AssertionSuccess();
  }

  // Outlives the forms, which the application frees in TearDown.
  TTestClockSet FClocks;
};
