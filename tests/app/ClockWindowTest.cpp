// The clock window built from its real stream: start-up over the stored settings, the error of a
// wrong-typed value, the intro, the frame of a tick and the position saved at the end. Settings
// live in the real registry of the test's Wine prefix.
#include <gtest/gtest.h>

#include <functional>

#include "ClockWindowFixture.h"
#include "app/OffscreenClock.h"
#include "assets/Form1Stream.h"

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
      {"a position off every display",
       [] {
         WriteIntSetting(kSettingsKey, kPosLeft, -5000);
         WriteIntSetting(kSettingsKey, kPosTop, 9000);
       },
       [](TForm1& c) {
         EXPECT_EQ(c.Left(), -5000);
         EXPECT_EQ(c.Top(), 9000);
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

}  // namespace
