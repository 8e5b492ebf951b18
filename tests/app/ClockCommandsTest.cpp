// The menu commands and the placement modes of the clock window, chosen as the menu chooses them
// (the item's Click: its check mark first, then its handler), with the settings they store.
#include <gtest/gtest.h>

#include "ClockWindowFixture.h"
#include "forms/WideText.h"

namespace {

// Wine has no desktop of icons: the test makes the three windows the clock looks for.
class TDesktopIconView {
 public:
  TDesktopIconView() {
    for (const wchar_t* name : {L"Progman", L"SHELLDLL_DefView", L"SysListView32"}) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = name;
      RegisterClassW(&wc);
    }
    FProgman = CreateWindowExW(0, L"Progman", L"Program Manager", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    FShellView = CreateWindowExW(0, L"SHELLDLL_DefView", L"", WS_CHILD, 0, 0, 800, 600, FProgman, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    FIconView = CreateWindowExW(0, L"SysListView32", L"FolderView", WS_CHILD, 0, 0, 800, 600, FShellView, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  }
  ~TDesktopIconView() { DestroyWindow(FProgman); }
  HWND Handle() const { return FIconView; }

 private:
  HWND FProgman, FShellView, FIconView;
};

HWND ParentOf(HWND window) { return GetAncestor(window, GA_PARENT); }
bool Topmost(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

class ClockCommandsTest : public ClockWindowTest {
 protected:
  static bool StoredBool(const char* name) {
    EXPECT_TRUE(SettingExists(kSettingsKey, name)) << name;
    return ReadBoolSetting(kSettingsKey, name);
  }
};

TEST_F(ClockCommandsTest, PlacementTransitions) {
  TDesktopIconView desktop;
  enum TMode { Normal, Topmost_, Desktop };
  struct TCase {
    TMode From;
    const char* Choice;
    TMode To;
  } cases[] = {
      {Normal, "StayOnTop", Topmost_}, {Normal, "OnDesktop", Desktop},  {Topmost_, "StayOnTop", Normal},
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
    ASSERT_EQ(ParentOf(window) == desktop.Handle(), c.From == Desktop);
    const RECT before = clock.BoundsRect();

    (std::string(c.Choice) == "StayOnTop" ? clock.StayOnTop1 : clock.OnDesktop1)->Click();

    EXPECT_EQ(clock.StayOnTop1->Checked(), c.To == Topmost_);
    EXPECT_EQ(clock.OnDesktop1->Checked(), c.To == Desktop);
    // Wine keeps a window that has an owner (ours: the application window) in the topmost band
    // once it is there, HWND_NOTOPMOST notwithstanding; so the band is checked where it is given.
    if (c.To == Topmost_ || c.From != Topmost_) {
      EXPECT_EQ(Topmost(window), c.To == Topmost_);
    }
    EXPECT_EQ(ParentOf(window), c.To == Desktop ? desktop.Handle() : GetDesktopWindow());
    EXPECT_EQ(StoredBool(kStayOnTop), c.To == Topmost_);
    EXPECT_EQ(StoredBool(kOnDesktop), c.To == Desktop);
    if (c.From != Desktop && c.To != Desktop) {
      const RECT after = clock.BoundsRect();
      EXPECT_TRUE(EqualRect(&before, &after)) << "the band changes, not the place or size";
    }
    clock.Free();
  }
}

TEST_F(ClockCommandsTest, AtShowBothStoredOnGiveTheDesktopMode) {
  TDesktopIconView desktop;
  WriteBoolSetting(kSettingsKey, kStayOnTop, true);
  WriteBoolSetting(kSettingsKey, kOnDesktop, true);
  TForm1& clock = Create();
  clock.FormShow(&clock);
  EXPECT_FALSE(clock.StayOnTop1->Checked());
  EXPECT_TRUE(clock.OnDesktop1->Checked());
  EXPECT_EQ(ParentOf(clock.Handle()), desktop.Handle());
  EXPECT_FALSE(Topmost(clock.Handle()));
  EXPECT_FALSE(StoredBool(kStayOnTop));
  EXPECT_TRUE(StoredBool(kOnDesktop));
}

TEST_F(ClockCommandsTest, WithoutAnIconViewTheDesktopModeStaysCheckedAndStored) {
  TForm1& clock = Create();  // first run: desktop mode
  clock.FormShow(&clock);
  EXPECT_TRUE(clock.OnDesktop1->Checked());
  EXPECT_EQ(ParentOf(clock.Handle()), GetDesktopWindow()) << "nothing to sink into";
  EXPECT_FALSE(StoredBool(kStayOnTop));
  EXPECT_TRUE(StoredBool(kOnDesktop));
  clock.OnDesktop1->Click();  // off again: the window stays a top-level one
  EXPECT_EQ(ParentOf(clock.Handle()), GetDesktopWindow());
  EXPECT_FALSE(StoredBool(kOnDesktop));
}

TEST_F(ClockCommandsTest, RadioItemsApplyAndStoreTheirLevelAndColour) {
  TForm1& clock = Create();  // "20 %" and "Black" checked
  struct TCase {
    TMenuItem* TForm1::*Item;
    const char* Setting;
    int32_t Code;
  } cases[] = {
      {&TForm1::N01, kTransparency, 0},    {&TForm1::N801, kTransparency, 4},
      {&TForm1::N801, kTransparency, 4},   // choosing the checked item leaves none checked: "80%" applies
      {&TForm1::White1, kHandColor, 2},    {&TForm1::Green1, kHandColor, 3},
      {&TForm1::Green1, kHandColor, 0},    // likewise: black applies
  };
  const uint8_t alphas[] = {255, 51, 51};
  const TColor32 colours[] = {0xFFFFFFFF, 0xFF00FF00, 0xFF000000};
  int transparency = 0, hand = 0;
  for (const auto& c : cases) {
    (clock.*c.Item)->Click();
    EXPECT_EQ(Stored(c.Setting), c.Code) << c.Setting;
    if (c.Setting == kTransparency) {
      EXPECT_EQ(clock.LayeredForm1->AlphaBlendValue(), alphas[transparency++]) << "at once";
    } else {
      EXPECT_EQ(clock.HandColor(), colours[hand++]);
    }
  }
  EXPECT_EQ(Checked(clock.ransparenz1), nullptr);
  EXPECT_EQ(Checked(clock.Hand1), nullptr);
}

TEST_F(ClockCommandsTest, GlassEffectTogglesTheGlassAndStoresIt) {
  TForm1& clock = Create();  // glass on
  clock.GlassEffect1->Click();
  EXPECT_FALSE(clock.Glass());
  EXPECT_FALSE(StoredBool(kGlass));
  clock.GlassEffect1->Click();
  EXPECT_TRUE(clock.Glass());
  EXPECT_TRUE(StoredBool(kGlass));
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

TEST_F(ClockCommandsTest, CloseDuringTheIntroEndsTheProgramOnlyAfterIt) {
  TForm1& clock = Create();
  int sleeps = 0;
  clock.Sleep = [&](DWORD) {
    if (++sleeps == 3) clock.est1->Click();  // chosen while the fade runs
  };
  clock.Timer2Timer(nullptr);
  EXPECT_EQ(sleeps, 24) << "every step of the intro ran";
  EXPECT_EQ(clock.TextColor(), 0x101070u);
  EXPECT_EQ(clock.LayeredForm1->AlphaBlendValue(), 203);
  EXPECT_TRUE(Application->Terminated());
  // The loop then ends at once and the window is destroyed, saving its position.
  Application->Run();
  EXPECT_EQ(Stored(kPosLeft), Screen->Width() - 196);
}

}  // namespace
