// The clock window built from its real stream, with what needs Windows: start-up over the settings
// of the real registry of the test's Wine prefix, the registry's error of a wrong-typed value in
// the error box, the frame of a tick pushed to the real window, WM_DPICHANGED, the messages of the
// desktop around it, and the position saved at the end. The clock's rules themselves are tested
// through its controller (ClockControllerTest.cpp).
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <climits>
#include <optional>
#include <tuple>
#include <vector>

#include "app/core/ClockRules.h"
#include "app/zones/ZoneTable.h"
#include "base/WideText.h"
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
  EXPECT_TRUE(clock.Dial().Glass());
  EXPECT_TRUE(clock.GlassEffect1->Checked());
  EXPECT_EQ(Checked(clock.Hand1), clock.Black1);
  EXPECT_EQ(clock.Dial().HandColor(), TColor32::Argb(0xFF000000));
  EXPECT_EQ(Checked(clock.ransparenz1), clock.N201);
  EXPECT_TRUE(clock.OnDesktop1->Checked());
  EXPECT_FALSE(clock.StayOnTop1->Checked());
  EXPECT_FALSE(clock.Autostart1->Checked());
  EXPECT_TRUE(StoredIs(kHandColor, 0));
  EXPECT_TRUE(StoredIs(kTransparency, 1));
  for (const char* name : {kPosLeft, kPosTop, kGlass, kStayOnTop, kOnDesktop})
    EXPECT_FALSE(SettingExists(kSettingsKey, name)) << name << " is not written at creation";
}

TEST_F(ClockWindowTest, StoredSettingsAreApplied) {
  // One stored value (Booleans as 0 or 1), under the settings key unless a row names another.
  struct TStored {
    const char* Name;
    int32_t Value;
    const char* Key = kSettingsKey;
  };
  constexpr int kTopRight = INT_MIN;  // the first-run place's left edge, which depends on the screen
  // What the clock shows after starting over the stored values; each row checks what it names.
  struct TCase {
    const char* Name;
    std::vector<TStored> Stored;
    std::optional<TPoint> Place = {};
    TMenuItem* TForm1::*HandItem = nullptr;
    std::optional<TColor32> HandColor = {};
    std::optional<int32_t> StoredHandColor = {};
    TMenuItem* TForm1::*TransparencyItem = nullptr;
    std::optional<int32_t> StoredTransparency = {};
    std::optional<bool> Glass = {}, StayOnTop = {}, OnDesktop = {}, Autostart = {};
  };
  // The controller's tables cover every value and code; these rows read each kind of value through
  // the registry of the test's prefix.
  const TCase cases[] = {
      {.Name = "PosLeft without PosTop", .Stored = {{kPosLeft, 300}}, .Place = TPoint{300, 0}},
      {.Name = "HandColor 1",
       .Stored = {{kHandColor, 1}},
       .HandItem = &TForm1::Gray1,
       .HandColor = TColor32::Argb(0xFF7F7F7F),
       .StoredHandColor = 1},
      {.Name = "Transparency 9",
       .Stored = {{kTransparency, 9}},
       .TransparencyItem = &TForm1::N01,
       .StoredTransparency = 0},
      {.Name = "Glass False", .Stored = {{kGlass, 0}}, .Glass = false},
      {.Name = "StayOnTop True, OnDesktop False",
       .Stored = {{kStayOnTop, 1}, {kOnDesktop, 0}},
       .StayOnTop = true,
       .OnDesktop = false},
      {.Name = "a Run value of any type", .Stored = {{kAutostartValue, 1, kRunKey}}, .Autostart = true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearSettings();
    for (const TStored& s : c.Stored) WriteIntSetting(s.Key, s.Name, s.Value);
    TForm1& clock = Create();
    if (c.Place) {
      EXPECT_EQ(clock.Left(), c.Place->X == kTopRight ? Screen->Width() - 196 : c.Place->X);
      EXPECT_EQ(clock.Top(), c.Place->Y);
    }
    if (c.HandItem) {
      EXPECT_EQ(Checked(clock.Hand1), clock.*c.HandItem);
    }
    if (c.HandColor) {
      EXPECT_EQ(clock.Dial().HandColor(), *c.HandColor);
    }
    if (c.StoredHandColor) {
      EXPECT_TRUE(StoredIs(kHandColor, *c.StoredHandColor));
    }
    if (c.TransparencyItem) {
      EXPECT_EQ(Checked(clock.ransparenz1), clock.*c.TransparencyItem);
    }
    if (c.StoredTransparency) {
      EXPECT_TRUE(StoredIs(kTransparency, *c.StoredTransparency));
    }
    if (c.Glass) {
      EXPECT_EQ(clock.Dial().Glass(), *c.Glass);
      EXPECT_EQ(clock.GlassEffect1->Checked(), *c.Glass);
    }
    if (c.StayOnTop) {
      EXPECT_EQ(clock.StayOnTop1->Checked(), *c.StayOnTop);
    }
    if (c.OnDesktop) {
      EXPECT_EQ(clock.OnDesktop1->Checked(), *c.OnDesktop);
    }
    if (c.Autostart) {
      EXPECT_EQ(clock.Autostart1->Checked(), *c.Autostart);
    }
    clock.Free();
  }
}

TEST_F(ClockWindowTest, AWrongTypedValueIsShownAndTheLaterStepsAreSkipped) {
  WriteIntSetting(kSettingsKey, kPosLeft, 250);
  ASSERT_TRUE(StoreText(kGlass, "1"));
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
  RunIntro(clock);
  EXPECT_EQ(clock.LayeredForm1->AlphaBlendValue(), 203);
}

TEST_F(ClockWindowTest, ATickPushesTheFrameOfTheDrawingAndAsksTheSetForTheNextSecondOrMinute) {
  TForm1& clock = Create();
  clock.Dial().LocalTime = [] { return TTimeOfDay{10, 10, 10, 400}; };
  FireTick();
  EXPECT_EQ(clock.Dial().Dpi(), 96) << "the test prefix runs at 100 %";
  EXPECT_TRUE(PushedFrameIs(clock, 96, {10, 10, 10, 400}));
  EXPECT_EQ(TickInterval(), NextTickInterval(400));
  EXPECT_TRUE(TickArmed(clock));

  // Without the second hand the next tick is asked for the start of the next minute.
  clock.SecondHand1->Click();
  FireTick();
  EXPECT_EQ(TickInterval(), NextMinuteInterval(10, 400));
  EXPECT_EQ(TickInterval(), 49'000u + NextTickInterval(400)) << "the rest of the minute, then a second's tick";
  EXPECT_TRUE(TickArmed(clock));
}

// Wine moves no window between monitors of different scales, so the test sends the message
// Windows sends then, with the rectangle Windows would suggest.
TEST_F(ClockWindowTest, AnotherMonitorScaleRedrawsTheClockThereAtThatScale) {
  TForm1& clock = Create();
  clock.Dial().LocalTime = [] { return TTimeOfDay{3, 0, 15, 0}; };
  struct TCase {
    int Dpi;
    RECT Suggested;
  } cases[] = {
      {192, {300, 120, 692, 512}},  // 200 %: 392 a side
      {144, {310, 130, 604, 424}},  // 150 %: 294
      {96, {320, 140, 516, 336}},   // back at 100 %: the form's own images, today's frame
  };
  for (const auto& c : cases) {
    RECT suggested = c.Suggested;
    SendMessageW(clock.Handle(), WM_DPICHANGED, MAKEWPARAM(c.Dpi, c.Dpi), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(clock.Dial().Dpi(), c.Dpi);
    EXPECT_EQ(clock.Left(), c.Suggested.left) << c.Dpi;
    EXPECT_EQ(clock.Top(), c.Suggested.top) << c.Dpi;
    FireTick();
    EXPECT_TRUE(PushedFrameIs(clock, c.Dpi, {3, 0, 15, 0})) << c.Dpi << " dpi";
  }
  clock.Free();
  EXPECT_TRUE(StoredIs(kPosLeft, 320)) << "the position in screen pixels, as the window has it";
  EXPECT_TRUE(StoredIs(kPosTop, 140));
}

TEST_F(ClockWindowTest, DestructionStoresThePositionTheFormHolds) {
  TForm1& clock = Create();
  clock.SetLeft(-20);
  clock.SetTop(33);
  clock.Free();
  EXPECT_TRUE(StoredIs(kPosLeft, -20));
  EXPECT_TRUE(StoredIs(kPosTop, 33));
}

// The controller's table holds the cases (ClockControllerTest.cpp); here the real window lands
// where the form says, against the real screen's size: just beyond its right edge is off it, its
// last pixel on it.
TEST_F(ClockWindowTest, AStoredPlaceOnNoMonitorGivesTheFirstRunPlace) {
  const int w = Screen->Width(), h = Screen->Height();
  struct TCase {
    int Left, Top;
    bool Kept;
  } cases[] = {{w, 0, false}, {w - 1, h - 1, true}};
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
    EXPECT_EQ(r.top, clock.Top());
    clock.Free();
    EXPECT_TRUE(StoredIs(kPosLeft, c.Left)) << "a place kept is stored at the end; the top right, a fallback, is not";
  }
}

// The monitors of the test's display stay as they are, and the clock is put off them: at a display
// change it goes back to its place on its monitor, or with places stored only for a monitor that
// is not here, to the top right (the rule's cases are in MonitorPlacesTest.cpp and
// ClockControllerTest.cpp; a monitor away and back end to end in tests/e2e).
TEST_F(ClockWindowTest, ADisplayChangeThatLeavesTheClockOnNoMonitorBringsItBack) {
  for (const char* places : {"", "elsewhere=elsewhere:300,200"}) {
    SCOPED_TRACE(testing::Message() << "MonitorPlaces \"" << places << "\"");
    ClearSettings();
    WriteIntSetting(kSettingsKey, kPosLeft, 300);
    WriteIntSetting(kSettingsKey, kPosTop, 200);
    if (*places) WriteStringSetting(kSettingsKey, kMonitorPlaces, places);
    TForm1& clock = Create();
    const LPARAM size = MAKELPARAM(Screen->Width(), Screen->Height());
    const TPoint back = *places ? TPoint{Screen->Width() - 196, 0} : TPoint{300, 200};
    // The message comes on the application's window and, while the clock is top-level, on its own.
    for (HWND receiver : {Application->Handle(), clock.Handle()}) {
      SendMessageW(receiver, WM_DISPLAYCHANGE, 32, size);
      EXPECT_EQ(clock.Left(), 300) << "a clock on a monitor stays";
      clock.SetBounds(Screen->Width() + 40, 250, 196, 196);  // off every monitor
      SendMessageW(receiver, WM_DISPLAYCHANGE, 32, size);
      EXPECT_EQ(clock.Left(), back.X);
      EXPECT_EQ(clock.Top(), back.Y);
      clock.SetBounds(300, 200, 196, 196);
    }
    clock.Free();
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
      EXPECT_TRUE(StoredIs(kPosLeft, 123));
      EXPECT_TRUE(StoredIs(kPosTop, 45));
    } else {
      EXPECT_FALSE(SettingExists(kSettingsKey, kPosLeft));
    }
    clock.Free();
  }
}

// The shell tells the clock's application window, a desktop toolbar of no size, of a full-screen
// application on its monitor (ABN_FULLSCREENAPP through the toolbar's callback message); the clock
// asks whether the foreground window covers its own monitor. A window of the screen's size in the
// foreground stands in for the application. Whether Wine sends the message itself is recorded:
// Windows does, and the check accepts Wine's deviation by name.
TEST_F(ClockWindowTest, AFullScreenApplicationOnItsMonitorHidesTheClockThatIsAskedTo) {
  WriteIntSetting(kSettingsKey, kStayOnTop, 1);
  WriteIntSetting(kSettingsKey, kOnDesktop, 0);
  WriteIntSetting(kSettingsKey, kHideForFullScreen, 1);
  TForm1& clock = Create();
  clock.Show();
  FireTick();
  ASSERT_TRUE(IsWindowVisible(clock.Handle()));
  const UINT appBar = RegisterWindowMessageW(L"LumidalAppBar");
  bool shellSaid = false;
  Application->HookMainWindow(&shellSaid, [&](TMessage& message) {
    if (message.Msg == appBar && message.WParam == ABN_FULLSCREENAPP) shellSaid = true;
    return false;
  });
  TWindowHandle fullScreen(CreateWindowExW(0, L"STATIC", L"full screen", WS_POPUP | WS_VISIBLE, 0, 0,
                                           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                                           nullptr, nullptr, nullptr));
  SetForegroundWindow(fullScreen.Get());
  PumpUntil([&] { return shellSaid; }, 1000);
  EXPECT_TRUE(shellSaid || WineDeviation(true)) << "the shell said nothing of the full-screen window";

  struct TStep {
    const char* What;
    LPARAM Opened;
    bool Visible, Ticking;
  } steps[] = {
      {"opened", TRUE, false, false},
      {"opened again", TRUE, false, false},
      {"closed", FALSE, true, true},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    SendMessageW(Application->Handle(), appBar, ABN_FULLSCREENAPP, step.Opened);
    EXPECT_EQ(bool(IsWindowVisible(clock.Handle())), step.Visible);
    EXPECT_EQ(TickArmed(clock), step.Ticking);
  }
  // A full-screen application on the clock's monitor that is not the foreground window (another
  // monitor's, say): the clock stays.
  ShowWindow(fullScreen.Get(), SW_HIDE);
  SendMessageW(Application->Handle(), appBar, ABN_FULLSCREENAPP, TRUE);
  EXPECT_TRUE(IsWindowVisible(clock.Handle()));
  Application->UnhookMainWindow(&shellSaid);
}

// What Windows sends when the time changes, when it wakes from sleep, when the session is locked
// and when the display goes off, each sent to the window that hears of it: the application's.
TEST_F(ClockWindowTest, TimeChangesWakingTheLockAndTheDisplayReachTheClock) {
  TForm1& clock = Create();
  // A display state change as Windows reports it: the setting's GUID, its length, its value.
  struct TDisplayState {
    POWERBROADCAST_SETTING Setting;
    BYTE Rest[sizeof(DWORD)];
  };
  const auto displayState = [](DWORD state) {
    TDisplayState message{};
    message.Setting.PowerSetting = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
    message.Setting.DataLength = sizeof(DWORD);
    memcpy(message.Setting.Data, &state, sizeof state);
    return message;
  };
  TDisplayState off = displayState(0), on = displayState(1), dimmed = displayState(2);
  struct TCase {
    const char* Name;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    bool Ticking;  // a tick asked for afterwards
    bool Draws;    // a frame of the time now pushed at once, and the next tick asked from it
  } cases[] = {
      {"the time set", WM_TIMECHANGE, 0, 0, true, true},
      {"a setting, the time zone among them", WM_SETTINGCHANGE, 0, 0, true, true},
      {"woken from sleep", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, true, true},
      {"the session locked", WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0, false, false},
      {"the session unlocked", WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0, true, true},
      {"the display off", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, LPARAM(&off), false, false},
      {"the display dimmed", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, LPARAM(&dimmed), true, true},
      {"the display on again", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, LPARAM(&on), true, false},
  };
  int second = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    clock.Dial().LocalTime = [] { return TTimeOfDay{7, 7, 7, 0}; };
    FireTick();
    const TTimeOfDay now{8, 9, ++second, 250};
    clock.Dial().LocalTime = [now] { return now; };
    SendMessageW(Application->Handle(), c.Msg, c.WParam, c.LParam);
    EXPECT_EQ(TickArmed(clock), c.Ticking);
    if (c.Draws && !PushedFrameIs(clock, 96, now)) {
      // Within a second of the last frame drawn for a change of the time, the change is shown
      // when that second is up: the tick is asked for then.
      EXPECT_LE(TickInterval(), kCatchUpSpacing);
      FireTick();
    }
    EXPECT_EQ(bool(PushedFrameIs(clock, 96, now)), c.Draws);
    if (c.Draws) {
      EXPECT_EQ(TickInterval(), NextTickInterval(250)) << "armed for the next second of the time now";
    }
  }
}

// A tooltip window of this thread's, into *found.
BOOL CALLBACK FindToolTip(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (lstrcmpiW(name, L"tooltips_class32") != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The tooltip of the system's, shown where the pointer rests, with the date in the user's long
// format (for a clock of another zone, its city and that zone's date, the zone read as the REG_SZ
// it is stored as); hidden when the pointer leaves.
class HoverDateTest : public ClockWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HoverDateTest, ThePointerRestingOnTheClockShowsTheDate) {
  const char* zone = GetParam();
  if (*zone) ASSERT_TRUE(StoreText(kTimeZone, zone));
  SYSTEMTIME day{};
  std::wstring city;
  if (*zone) {
    TTimeZone rules;
    ASSERT_TRUE(rules.Load(zone));
    const TWallTime wall = rules.WallTime(SystemNow().Seconds);
    day = {WORD(wall.Year), WORD(wall.Month), WORD(wall.Weekday), WORD(wall.Day)};
    city = Utf8ToWide(ZoneCity(zone)) + L": ";
  }
  wchar_t date[128] = {};
  ASSERT_GT(
      GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_LONGDATE, *zone ? &day : nullptr, nullptr, date, 128, nullptr), 0);
  TForm1& clock = Create();
  clock.Show();
  SendMessageW(clock.Handle(), WM_MOUSEHOVER, 0, MAKELPARAM(90, 90));
  HWND tip = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindToolTip, reinterpret_cast<LPARAM>(&tip));
  ASSERT_NE(tip, nullptr) << "a tooltip of the clock's";
  EXPECT_TRUE(IsWindowVisible(tip));
  wchar_t text[128] = {};
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = clock.Handle();
  tool.uId = 1;
  tool.lpszText = text;
  SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(std::wstring(text), city + date);
  SendMessageW(clock.Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(tip));
}

// The local time, and zones on either side of the date line, whose date often is not the local one.
INSTANTIATE_TEST_SUITE_P(Zones, HoverDateTest, ::testing::Values("", "Asia/Tokyo", "Pacific/Pago_Pago"));

// The size chosen from the menu: the real window at its side, the top left corner in place, the
// size in the registry.
TEST_F(ClockWindowTest, TheSizeFromTheMenuIsTheWindowsSide) {
  WriteIntSetting(kSettingsKey, kPosLeft, 100);
  WriteIntSetting(kSettingsKey, kPosTop, 80);
  TForm1& clock = Create();
  for (auto [item, side, code] : {std::tuple{&TForm1::N1501, 294, 150}, {&TForm1::N751, 147, 75}}) {
    (clock.*item)->Click();
    RECT r;
    GetWindowRect(clock.Handle(), &r);
    EXPECT_EQ(r.right - r.left, side);
    EXPECT_EQ(r.bottom - r.top, side);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 80);
    EXPECT_TRUE(StoredIs(kSize, code));
  }
}

TEST_F(ClockWindowTest, ATickThatFailsTheSameWayIsShownOnceUntilOneSucceeds) {
  TForm1& clock = Create();
  TBoxWatcher boxes(kTitle);
  const HWND window = clock.Handle();
  // The set's tick runs inside the clock's catch boundary, which shows the error box.
  const auto tick = [&] { FireTick(); };
  // A second more at each tick: a frame that changes nothing would not be pushed at all.
  int second = 0;
  clock.Dial().LocalTime = [&] { return TTimeOfDay{10, 10, second++ % 60, 0}; };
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
