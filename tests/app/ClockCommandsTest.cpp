// The menu commands and the placement modes of the clock window, chosen as the menu chooses them
// (the item's Click: its check mark first, then its handler), with the settings they store.
#include <gtest/gtest.h>

#include <memory>

#include "app/win/Startup.h"
#include "base/Handles.h"
#include "base/WideText.h"
#include "tests/app/ClockWindowFixture.h"
#include "tests/app/StandInDesktop.h"

namespace {

HWND ParentOf(HWND window) { return GetAncestor(window, GA_PARENT); }
bool Topmost(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

class ClockCommandsTest : public ClockWindowTest {};

TEST_F(ClockCommandsTest, PlacementTransitions) {
  TStandInDesktop desktop(TStandInDesktop::kProgman);
  enum TMode { Normal, Topmost_, Desktop };
  struct TCase {
    TMode From;
    const char* Choice;
    TMode To;
  } cases[] = {
      {Normal, "StayOnTop", Topmost_},  {Normal, "OnDesktop", Desktop}, {Topmost_, "StayOnTop", Normal},
      {Topmost_, "OnDesktop", Desktop}, {Desktop, "OnDesktop", Normal}, {Desktop, "StayOnTop", Topmost_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.From << " choosing " << c.Choice);
    ClearSettings();
    WriteBoolSetting(kSettingsKey, kStayOnTop, c.From == Topmost_);
    WriteBoolSetting(kSettingsKey, kOnDesktop, c.From == Desktop);
    TForm1& clock = Create();
    clock.Show();  // FormShow applies the stored mode, as when the program shows the window
    const HWND window = clock.Handle();
    ASSERT_EQ(Topmost(window), c.From == Topmost_);
    ASSERT_EQ(ParentOf(window) == desktop.IconView(), c.From == Desktop);
    const RECT before = clock.BoundsRect();

    (std::string(c.Choice) == "StayOnTop" ? clock.StayOnTop1 : clock.OnDesktop1)->Click();

    EXPECT_EQ(clock.StayOnTop1->Checked(), c.To == Topmost_);
    EXPECT_EQ(clock.OnDesktop1->Checked(), c.To == Desktop);
    // Wine keeps a window that has an owner (ours: the application window) in the topmost band
    // once it is there, HWND_NOTOPMOST notwithstanding: accepted there, checked on Windows.
    EXPECT_TRUE(Topmost(window) == (c.To == Topmost_) ||
                WineDeviation(c.From == Topmost_ && c.To != Topmost_ && Topmost(window)))
        << "topmost: " << Topmost(window);
    EXPECT_EQ(ParentOf(window), c.To == Desktop ? desktop.IconView() : GetDesktopWindow());
    EXPECT_TRUE(StoredBoolIs(kStayOnTop, c.To == Topmost_));
    EXPECT_TRUE(StoredBoolIs(kOnDesktop, c.To == Desktop));
    if (c.From != Desktop && c.To != Desktop) {
      const RECT after = clock.BoundsRect();
      EXPECT_TRUE(EqualRect(&before, &after)) << "the band changes, not the place or size";
    }
    clock.Free();
  }
}

TEST_F(ClockCommandsTest, AtShowBothStoredOnGiveTheDesktopMode) {
  TStandInDesktop desktop(TStandInDesktop::kProgman);
  WriteBoolSetting(kSettingsKey, kStayOnTop, true);
  WriteBoolSetting(kSettingsKey, kOnDesktop, true);
  TForm1& clock = Create();
  clock.FormShow(&clock);
  EXPECT_FALSE(clock.StayOnTop1->Checked());
  EXPECT_TRUE(clock.OnDesktop1->Checked());
  EXPECT_EQ(ParentOf(clock.Handle()), desktop.IconView());
  EXPECT_FALSE(Topmost(clock.Handle()));
  EXPECT_TRUE(StoredBoolIs(kStayOnTop, false));
  EXPECT_TRUE(StoredBoolIs(kOnDesktop, true));
}

TEST_F(ClockCommandsTest, WithoutAnIconViewTheDesktopModeStaysCheckedAndStored) {
  TForm1& clock = Create();  // first run: desktop mode
  clock.FormShow(&clock);
  EXPECT_TRUE(clock.OnDesktop1->Checked());
  EXPECT_EQ(ParentOf(clock.Handle()), GetDesktopWindow()) << "nothing to sink into";
  EXPECT_TRUE(StoredBoolIs(kStayOnTop, false));
  EXPECT_TRUE(StoredBoolIs(kOnDesktop, true));
  clock.OnDesktop1->Click();  // off again: the window stays a top-level one
  EXPECT_EQ(ParentOf(clock.Handle()), GetDesktopWindow());
  EXPECT_TRUE(StoredBoolIs(kOnDesktop, false));
}

// The Run value as the registry holds it, read through the Unicode call.
std::wstring RunValue() {
  wchar_t data[1024] = {};
  DWORD size = sizeof data, type = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"QuorvaneClock",
                   RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS)
    return L"<absent>";
  return type == REG_SZ ? std::wstring(data) : L"<not a text>";
}

TEST_F(ClockCommandsTest, AutostartWritesTheQuotedPathOnlyWhenAbsentAndDeletesWhateverIsThere) {
  TForm1& clock = Create();
  ASSERT_FALSE(clock.Autostart1->Checked());
  clock.Autostart1->Click();
  EXPECT_EQ(RunValue(), L"\"" + Utf8ToWide(Application->ExeName()) + L"\"");

  WriteStringSetting(kRunKey, kAutostartValue, "\"C:\\other copy\\lumidal.exe\"");
  clock.Autostart1->Click();  // off: deleted, whatever it held
  EXPECT_EQ(RunValue(), L"<absent>");

  WriteIntSetting(kRunKey, kAutostartValue, 7);  // another program's value appears meanwhile
  clock.Autostart1->Click();                     // on: left as it is
  EXPECT_EQ(RunValue(), L"<not a text>");
  EXPECT_EQ(ReadIntSetting(kRunKey, kAutostartValue), 7);

  DeleteSetting(kRunKey, kAutostartValue);
  TBoxWatcher boxes(kTitle);
  clock.Autostart1->Click();  // off when already gone: nothing, and nothing shown
  EXPECT_EQ(RunValue(), L"<absent>");
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(ClockCommandsTest, CloseDuringTheIntroEndsTheProgramAfterTheStepInProgress) {
  TForm1& clock = Create();
  for (int step = 0; step < 3; ++step) Fire(clock.Timer2);
  EXPECT_EQ(clock.LayeredForm1->AlphaBlendValue(), 30) << "three steps of the fade";
  clock.est1->Click();  // chosen while the fade runs
  Application->ProcessMessages();
  EXPECT_TRUE(Application->Terminated());
  // The loop then ends at once, before another step of the intro, and the window is destroyed,
  // saving its position.
  Application->Run();
  EXPECT_TRUE(StoredIs(kPosLeft, Screen->Width() - 196));
}

TEST_F(ClockCommandsTest, TheIconViewIsFoundInEitherShapeAndNeverAStrayListView) {
  struct TCase {
    const char* Name;
    TStandInDesktop::TShape Shape;
    bool Sinks;
  } cases[] = {
      {"under Progman", TStandInDesktop::kProgman, true},
      {"under a WorkerW", TStandInDesktop::kWorkerW, true},
      {"a stray top-level list view", TStandInDesktop::kStrayListView, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearSettings();
    TStandInDesktop desktop(c.Shape);
    TForm1& clock = Create();
    clock.Show();  // first run: desktop mode
    EXPECT_EQ(ParentOf(clock.Handle()), c.Sinks ? desktop.IconView() : GetDesktopWindow());
    EXPECT_TRUE(clock.OnDesktop1->Checked()) << "the choice stands when there is nothing to sink into";
    EXPECT_TRUE(StoredBoolIs(kOnDesktop, true));
    clock.Free();
  }
}

// Whether the window's procedure is the layered window's hook rather than the form's own.
bool HookedWindow(HWND window) {
  return ULONG_PTR(GetWindowLongPtrW(window, GWLP_WNDPROC)) != GetClassLongPtrW(window, GCLP_WNDPROC);
}

TEST_F(ClockCommandsTest, AClockWhoseDesktopGoesAwayComesBackAndSinksIntoTheNextOne) {
  TBoxWatcher boxes(kTitle);
  WriteIntSetting(kSettingsKey, kPosLeft, 300);
  WriteIntSetting(kSettingsKey, kPosTop, 200);
  auto desktop = std::make_unique<TStandInDesktop>(TStandInDesktop::kProgman);
  TForm1& clock = Create();
  clock.Show();  // desktop mode
  const HWND sunk = clock.Handle();
  ASSERT_EQ(ParentOf(sunk), desktop->IconView());
  ASSERT_TRUE(HookedWindow(sunk));

  desktop->Close();  // Explorer ends, and its icon view takes the clock's window with it
  ASSERT_FALSE(IsWindow(sunk));
  ASSERT_TRUE(PumpUntil([&] { return clock.HandleAllocated(); })) << "the window comes back by itself";
  const HWND restored = clock.Handle();
  EXPECT_EQ(ParentOf(restored), GetDesktopWindow()) << "top-level while there is no desktop";
  EXPECT_TRUE(IsWindowVisible(restored));
  EXPECT_EQ(GetWindowLongPtrW(restored, GWL_EXSTYLE), WS_EX_LAYERED);
  EXPECT_TRUE(HookedWindow(restored));
  RECT r;
  GetWindowRect(restored, &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.right - r.left, 196);
  FireTick();  // a tick pushes to the new window
  EXPECT_TRUE(clock.OnDesktop1->Checked());

  // Explorer starts again and says so: the clock sinks into the new icon view.
  TStandInDesktop next(TStandInDesktop::kWorkerW);
  SendMessageW(Application->Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_EQ(clock.Handle(), restored);
  EXPECT_EQ(ParentOf(restored), next.IconView());
  FireTick();
  PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(boxes.Texts().empty()) << ::testing::PrintToString(boxes.Texts());
}

TEST_F(ClockCommandsTest, TaskbarCreatedAppliesTheChosenPlacementAgain) {
  WriteBoolSetting(kSettingsKey, kOnDesktop, false);
  WriteBoolSetting(kSettingsKey, kStayOnTop, true);
  TForm1& clock = Create();
  clock.Show();  // topmost
  SetWindowPos(clock.Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The broadcast may come on the clock's window as well as on the application's.
  SendMessageW(clock.Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(Topmost(clock.Handle()));
  EXPECT_TRUE(clock.StayOnTop1->Checked());
  EXPECT_TRUE(StoredBoolIs(kStayOnTop, true));
}

TEST_F(ClockCommandsTest, AnotherStartBringsTheClockIntoView) {
  const UINT showClock = ShowClockMessage();
  WriteBoolSetting(kSettingsKey, kOnDesktop, false);
  TForm1& clock = Create();
  clock.Show();  // a normal top-level window
  // A window of another program over it, and the clock moved out of reach meanwhile.
  TWindowHandle cover(CreateWindowExW(0, L"STATIC", L"cover", WS_POPUP | WS_VISIBLE, 0, 0, 1600, 1200, nullptr, nullptr,
                                      nullptr, nullptr));
  clock.SetBounds(5000, 5000, 196, 196);
  ASSERT_TRUE(Above(cover.Get(), clock.Handle()));
  SendMessageW(Application->Handle(), showClock, 0, 0);
  EXPECT_EQ(clock.Left(), Screen->Width() - 196);
  EXPECT_EQ(clock.Top(), 0);
  EXPECT_TRUE(Above(clock.Handle(), cover.Get()));

  // Sunk into the desktop, it comes out above the windows for a while, then goes back.
  TStandInDesktop desktop(TStandInDesktop::kProgman);
  clock.OnDesktop1->Click();
  ASSERT_EQ(ParentOf(clock.Handle()), desktop.IconView());
  SendMessageW(Application->Handle(), showClock, 0, 0);
  clock.ViewTimer->SetInterval(50);
  EXPECT_EQ(ParentOf(clock.Handle()), GetDesktopWindow());
  EXPECT_TRUE(Above(clock.Handle(), cover.Get()));
  EXPECT_TRUE(clock.OnDesktop1->Checked()) << "the choice is not changed";
  EXPECT_TRUE(PumpUntil([&] { return ParentOf(clock.Handle()) == desktop.IconView(); }));
  EXPECT_TRUE(StoredBoolIs(kOnDesktop, true));
}

}  // namespace
