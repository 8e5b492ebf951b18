// The clock window built from its real stream: start-up over the stored settings, the error of a
// wrong-typed value, the intro, the frame of a tick and the position saved at the end. Settings
// live in the real registry of the test's Wine prefix.
#include <gtest/gtest.h>

#include <functional>

#include "app/OffscreenClock.h"
#include "assets/Form1Stream.h"
#include "tests/app/ClockWindowFixture.h"

namespace {

TEST_F(ClockWindowTest, FirstRunPutsTheClockAtTheTopRightWithTheDefaults) {
  TForm1& clock = Create();
  EXPECT_EQ(clock.Left(), Screen->Width() - 196);
  EXPECT_EQ(clock.Top(), 0);
  EXPECT_EQ(clock.Width(), 196);
  EXPECT_EQ(clock.Height(), 196);
  EXPECT_TRUE(clock.LayeredForm1->Active());
  EXPECT_EQ(GetWindowLongPtrW(clock.Handle(), GWL_EXSTYLE), WS_EX_LAYERED);
  EXPECT_EQ(clock.LayeredForm1->AlphaBlendValue(), 0) << "invisible until the intro";
  EXPECT_TRUE(clock.Glass());
  EXPECT_TRUE(clock.GlassEffect1->Checked());
  EXPECT_EQ(Checked(clock.Hand1), clock.Black1);
  EXPECT_EQ(clock.HandColor(), 0xFF000000u);
  EXPECT_EQ(Checked(clock.ransparenz1), clock.N201);
  EXPECT_TRUE(clock.OnDesktop1->Checked());
  EXPECT_FALSE(clock.StayOnTop1->Checked());
  EXPECT_FALSE(clock.Autostart1->Checked());
  EXPECT_EQ(Stored(kHandColor), 0);
  EXPECT_EQ(Stored(kTransparency), 1);
  for (const char* name : {kPosLeft, kPosTop, kGlass, kStayOnTop, kOnDesktop})
    EXPECT_FALSE(SettingExists(kSettingsKey, name)) << name << " is not written at creation";
}

TEST_F(ClockWindowTest, StoredSettingsAreApplied) {
  struct TCase {
    const char* Name;
    std::function<void()> Store;
    std::function<void(TForm1&)> Check;
  } cases[] = {
      {"PosLeft without PosTop", [] { WriteIntSetting(kSettingsKey, kPosLeft, 300); },
       [](TForm1& c) {
         EXPECT_EQ(c.Left(), 300);
         EXPECT_EQ(c.Top(), 0);
       }},
      {"PosTop without PosLeft", [] { WriteIntSetting(kSettingsKey, kPosTop, 77); },
       [](TForm1& c) {
         EXPECT_EQ(c.Left(), Screen->Width() - 196);
         EXPECT_EQ(c.Top(), 0);
       }},
      {"HandColor 7", [] { WriteIntSetting(kSettingsKey, kHandColor, 7); },
       [](TForm1& c) {
         EXPECT_EQ(Checked(c.Hand1), c.Black1);
         EXPECT_EQ(c.HandColor(), 0xFF000000u);
         EXPECT_EQ(Stored(kHandColor), 0);
       }},
      {"HandColor 1", [] { WriteIntSetting(kSettingsKey, kHandColor, 1); },
       [](TForm1& c) {
         EXPECT_EQ(Checked(c.Hand1), c.Gray1);
         EXPECT_EQ(c.HandColor(), 0xFF7F7F7Fu);
         EXPECT_EQ(Stored(kHandColor), 1);
       }},
      {"HandColor 4", [] { WriteIntSetting(kSettingsKey, kHandColor, 4); },
       [](TForm1& c) {
         EXPECT_EQ(Checked(c.Hand1), c.Blue1);
         EXPECT_EQ(c.HandColor(), 0xFF0000FFu);
       }},
      {"Transparency 9", [] { WriteIntSetting(kSettingsKey, kTransparency, 9); },
       [](TForm1& c) {
         EXPECT_EQ(Checked(c.ransparenz1), c.N01);
         EXPECT_EQ(Stored(kTransparency), 0);
       }},
      {"Transparency 3", [] { WriteIntSetting(kSettingsKey, kTransparency, 3); },
       [](TForm1& c) {
         EXPECT_EQ(Checked(c.ransparenz1), c.N601);
         EXPECT_EQ(Stored(kTransparency), 3);
       }},
      {"Glass False", [] { WriteBoolSetting(kSettingsKey, kGlass, false); },
       [](TForm1& c) {
         EXPECT_FALSE(c.Glass());
         EXPECT_FALSE(c.GlassEffect1->Checked());
       }},
      {"StayOnTop True, OnDesktop False",
       [] {
         WriteBoolSetting(kSettingsKey, kStayOnTop, true);
         WriteBoolSetting(kSettingsKey, kOnDesktop, false);
       },
       [](TForm1& c) {
         EXPECT_TRUE(c.StayOnTop1->Checked());
         EXPECT_FALSE(c.OnDesktop1->Checked());
       }},
      {"a Run value of any type", [] { WriteIntSetting(kRunKey, kAutostartValue, 1); },
       [](TForm1& c) { EXPECT_TRUE(c.Autostart1->Checked()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearSettings();
    c.Store();
    TForm1& clock = Create();
    c.Check(clock);
    clock.Free();
  }
}

TEST_F(ClockWindowTest, AWrongTypedValueIsShownAndTheLaterStepsAreSkipped) {
  WriteIntSetting(kSettingsKey, kPosLeft, 250);
  StoreText(kGlass, "1");
  TBoxWatcher boxes(kTitle);
  TForm1& clock = Create();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Ungültiger Datentyp für 'Glass'"});
  EXPECT_EQ(clock.Left(), 250) << "the steps before it are done";
  // The rest keeps its design-time state, and nothing more is written.
  EXPECT_FALSE(clock.GlassEffect1->Checked());
  EXPECT_EQ(Checked(clock.ransparenz1), clock.N201);
  EXPECT_TRUE(clock.OnDesktop1->Checked());
  EXPECT_FALSE(SettingExists(kSettingsKey, kHandColor));
  EXPECT_FALSE(SettingExists(kSettingsKey, kTransparency));
  // Start-up took no target alpha; the intro still fades the clock in, to the checked level
  // ("20 %"), so that the clock and its menu can be reached.
  clock.Sleep = [](DWORD) {};
  clock.Timer2Timer(nullptr);
  EXPECT_EQ(clock.LayeredForm1->AlphaBlendValue(), 203);
}

TEST_F(ClockWindowTest, TheIntroFadesInAndRunsTheTextColours) {
  struct TCase {
    int Stored;  // -1: absent
    int Steps;
    uint8_t Final;
  } cases[] = {{-1, 20, 203}, {0, 25, 255}, {4, 5, 51}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Transparency " << c.Stored);
    ClearSettings();
    if (c.Stored >= 0) WriteIntSetting(kSettingsKey, kTransparency, c.Stored);
    TForm1& clock = Create();
    struct TStep {
      DWORD Sleep;
      int Alpha;
      TColor Text;
    };
    std::vector<TStep> steps;
    clock.Sleep = [&](DWORD ms) { steps.push_back({ms, clock.LayeredForm1->AlphaBlendValue(), clock.TextColor()}); };
    clock.Timer2Timer(nullptr);

    EXPECT_FALSE(clock.Timer2->Enabled()) << "the intro runs once";
    ASSERT_EQ(steps.size(), size_t(c.Steps + 4));
    for (int i = 0; i < c.Steps; ++i) {
      EXPECT_EQ(steps[i].Sleep, 80u);
      EXPECT_EQ(steps[i].Alpha, 10 * (i + 1));
      EXPECT_EQ(steps[i].Text, clRed);
    }
    const TColor colours[] = {0x6060C0, 0x8080FF, 0x6060C0, 0x3030A0};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(steps[c.Steps + i].Sleep, 100u);
      EXPECT_EQ(steps[c.Steps + i].Alpha, c.Final);
      EXPECT_EQ(steps[c.Steps + i].Text, colours[i]);
    }
    EXPECT_EQ(clock.TextColor(), 0x101070u);
    EXPECT_EQ(clock.LayeredForm1->AlphaBlendValue(), c.Final);
    clock.Free();
  }
}

TEST_F(ClockWindowTest, ATickPushesTheFrameOfTheDrawing) {
  TForm1& clock = Create();
  clock.LocalTime = [] { return TTimeOfDay{10, 10, 10, 0}; };
  clock.Timer1Timer(nullptr);
  // The same frame as the clock drawn without a window, with the same dial state.
  TOffscreenClock reference(Form1Stream());
  reference.SetTime({10, 10, 10, 0});
  reference.SetGlass(clock.Glass());
  reference.SetTextColor(clock.TextColor());
  reference.SetHandColor(clock.HandColor());
  reference.Render();
  TFrameTarget& pushed = *clock.LayeredForm1->Dib();
  ASSERT_EQ(pushed.Width(), 196);
  EXPECT_TRUE(std::equal(pushed.Bits(), pushed.Bits() + 196 * 196, reference.Frame().Dib()->Bits()));
}

TEST_F(ClockWindowTest, DestructionStoresThePositionTheFormHolds) {
  TForm1& clock = Create();
  clock.SetLeft(-20);
  clock.SetTop(33);
  clock.Free();
  EXPECT_EQ(Stored(kPosLeft), -20);
  EXPECT_EQ(Stored(kPosTop), 33);
}

TEST_F(ClockWindowTest, AStoredPlaceOnNoMonitorGivesTheFirstRunPlace) {
  const int w = Screen->Width(), h = Screen->Height();
  struct TCase {
    int Left, Top;
    bool Kept;
  } cases[] = {
      {-5000, 9000, false},                          // far off every monitor
      {w, 0, false},      {0, h, false},             // just beyond the right and bottom edges
      {-196, 0, false},   {0, -196, false},          // just beyond the left and top edges
      {w - 1, h - 1, true}, {-195, -195, true},      // one pixel on the monitor
      {300, 200, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored at (" << c.Left << ", " << c.Top << ")");
    ClearSettings();
    WriteIntSetting(kSettingsKey, kPosLeft, c.Left);
    WriteIntSetting(kSettingsKey, kPosTop, c.Top);
    TForm1& clock = Create();
    EXPECT_EQ(clock.Left(), c.Kept ? c.Left : w - 196);
    EXPECT_EQ(clock.Top(), c.Kept ? c.Top : 0);
    RECT r;
    GetWindowRect(clock.Handle(), &r);
    EXPECT_EQ(r.left, clock.Left()) << "the window is where the form says";
    clock.Free();
    EXPECT_EQ(Stored(kPosLeft), c.Kept ? c.Left : w - 196) << "and that place is stored at the end";
  }
}

TEST_F(ClockWindowTest, ADisplayChangeThatLeavesTheClockOnNoMonitorBringsItBack) {
  WriteIntSetting(kSettingsKey, kPosLeft, 300);
  WriteIntSetting(kSettingsKey, kPosTop, 200);
  TForm1& clock = Create();
  const LPARAM size = MAKELPARAM(Screen->Width(), Screen->Height());
  // The message comes on the application's window and, while the clock is top-level, on its own.
  for (HWND receiver : {Application->Handle(), clock.Handle()}) {
    SendMessageW(receiver, WM_DISPLAYCHANGE, 32, size);
    EXPECT_EQ(clock.Left(), 300) << "a clock on a monitor stays";
    clock.SetBounds(Screen->Width() + 40, 200, 196, 196);  // the monitor it was on is gone
    SendMessageW(receiver, WM_DISPLAYCHANGE, 32, size);
    EXPECT_EQ(clock.Left(), Screen->Width() - 196);
    EXPECT_EQ(clock.Top(), 0);
    clock.SetBounds(300, 200, 196, 196);
  }
}

TEST_F(ClockWindowTest, ThePositionIsStoredWhenADragEndsAndWhenTheSessionEnds) {
  struct TCase {
    const char* Name;
    bool ToTheClock;  // else to the application's window
    UINT Msg;
    WPARAM WParam;
    bool Stores;
  } cases[] = {
      {"the end of the system's move loop", true, WM_EXITSIZEMOVE, 0, true},
      {"the session ends, on the clock's window", true, WM_ENDSESSION, TRUE, true},
      {"the session ends, on the application's window", false, WM_ENDSESSION, TRUE, true},
      {"a session end that was cancelled", false, WM_ENDSESSION, FALSE, false},
      {"the start of a move", true, WM_ENTERSIZEMOVE, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearSettings();
    TForm1& clock = Create();
    clock.SetBounds(123, 45, 196, 196);
    SendMessageW(c.ToTheClock ? clock.Handle() : Application->Handle(), c.Msg, c.WParam, ENDSESSION_LOGOFF);
    if (c.Stores) {
      EXPECT_EQ(Stored(kPosLeft), 123);
      EXPECT_EQ(Stored(kPosTop), 45);
    } else {
      EXPECT_FALSE(SettingExists(kSettingsKey, kPosLeft));
    }
    clock.Free();
  }
}

// Each tick is armed for the start of the next second. Ticks modelled over a day, each arriving
// late by up to a period of the system's clock as a real timer may: every second is shown once,
// within 50 ms after it begins.
TEST_F(ClockWindowTest, EverySecondIsShownOnceJustAfterItBegins) {
  TForm1& clock = Create();
  for (int ms : {0, 1, 499, 984, 985, 999}) {
    clock.LocalTime = [ms] { return TTimeOfDay{10, 10, 10, ms}; };
    clock.Timer1Timer(nullptr);
    EXPECT_EQ(clock.Timer1->Interval(), NextTickInterval(ms)) << "the tick at " << ms << " ms arms the next";
  }

  uint64_t now = 12'345;  // milliseconds since midnight; the first tick comes at any phase
  uint32_t random = 1;
  int64_t lastSecond = -1;
  int latest = 0;
  for (int tick = 0; tick < 86'400; ++tick) {
    const int64_t second = int64_t(now / 1000);
    if (tick > 0) {
      ASSERT_EQ(second, lastSecond + 1) << "tick " << tick << " at " << now << " ms";
      latest = std::max(latest, int(now % 1000));
    }
    lastSecond = second;
    random = random * 1'103'515'245u + 12'345u;
    now += NextTickInterval(int(now % 1000)) + (random >> 16) % 17;  // 0 to 16 ms late
  }
  EXPECT_LT(latest, 50);
}

TEST_F(ClockWindowTest, ALevelChosenDuringTheIntroIsWhereTheFadeEnds) {
  struct TCase {
    TMenuItem* TForm1::*Chosen;
    int Steps;
    uint8_t Final;
  } cases[] = {{&TForm1::N601, 10, 102}, {&TForm1::N01, 25, 255}};
  for (const auto& c : cases) {
    ClearSettings();
    TForm1& clock = Create();  // "20 %": the fade would end at 203
    int fadeSteps = 0;
    clock.Sleep = [&](DWORD ms) {
      if (ms == 80 && ++fadeSteps == 3) (clock.*c.Chosen)->Click();
    };
    clock.Timer2Timer(nullptr);
    EXPECT_EQ(fadeSteps, c.Steps);
    EXPECT_EQ(clock.LayeredForm1->AlphaBlendValue(), c.Final);
    EXPECT_EQ(Checked(clock.ransparenz1), clock.*c.Chosen);
    clock.Free();
  }
}

TEST_F(ClockWindowTest, ATickThatFailsTheSameWayIsShownOnceUntilOneSucceeds) {
  TForm1& clock = Create();
  TBoxWatcher boxes(kTitle);
  const HWND window = clock.Handle();
  auto tick = [&] { GuardedCall([&] { clock.Timer1Timer(nullptr); }); };
  // A window that is not layered refuses every frame.
  SetWindowLongPtrW(window, GWL_EXSTYLE, 0);
  for (int i = 0; i < 3; ++i) tick();
  ASSERT_EQ(boxes.Texts().size(), 1u);
  SetWindowLongPtrW(window, GWL_EXSTYLE, WS_EX_LAYERED);
  tick();
  SetWindowLongPtrW(window, GWL_EXSTYLE, 0);
  tick();
  tick();
  EXPECT_EQ(boxes.Texts().size(), 2u) << "after a tick that succeeded, the failure is shown again";
}

}  // namespace
