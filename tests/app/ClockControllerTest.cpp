// The clock's behaviour through its ports: start-up over the stored settings and their errors, the
// placement transitions, every menu command and what it stores, the tick and its errors, the intro,
// the place kept within reach, another start asking for the clock, and the display's scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numbers>

#include "app/core/ClockRules.h"
#include "app/zones/ZoneTable.h"
#include "tests/app/ClockControllerFixture.h"

namespace {

using TValues = std::map<std::string, TMemorySettings::TValue, std::less<>>;

// Whether the store holds exactly these values (a text stands for a wrong-typed one).
::testing::AssertionResult StoreHolds(const TMemorySettings& settings, const TValues& expected) {
  if (settings.Values == expected) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "the store holds";
  for (const auto& [name, value] : settings.Values) {
    failure << " " << name << "=";
    if (auto number = std::get_if<int32_t>(&value))
      failure << *number;
    else
      failure << '"' << std::get<std::string>(value) << '"';
  }
  return failure;
}

// Whether the frame in the clock is the one a clock freshly made at that scale draws with the same
// dial state and time: the frame a shell pushes stays what it is today at every scale.
::testing::AssertionResult FrameIsFresh(TOffscreenClock& clock, int dpi) {
  static std::map<int, std::unique_ptr<TOffscreenClock>> references;
  auto& made = references[dpi];
  if (!made) made = std::make_unique<TOffscreenClock>(Form1Stream(), dpi);
  made->SetTime(clock.ShownTime());
  made->SetCity(clock.City());
  made->SetGlass(clock.Glass());
  made->SetTextColor(clock.TextColor());
  made->SetHandColor(clock.HandColor());
  made->SetSecondHand(clock.SecondHand());
  made->Frame().SetAlphaBlendValue(clock.Frame().AlphaBlendValue());
  made->Render();
  clock.Render();
  TFrameTarget& expected = *made->Frame().Dib();
  TFrameTarget& actual = *clock.Frame().Dib();
  if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
    return ::testing::AssertionFailure() << "the frame is " << actual.Width() << " x " << actual.Height() << ", not "
                                         << expected.Width() << " a side";
  const size_t pixels = size_t(expected.Width()) * size_t(expected.Height());
  if (!std::equal(actual.Bits(), actual.Bits() + pixels, expected.Bits()))
    return ::testing::AssertionFailure() << "the frames differ";
  return ::testing::AssertionSuccess();
}

// An option's value in the options as a number: an on/off option 0 or 1, the place kNoValue while
// there is none. (The text option, the time zone, has a test of its own.)
int32_t ValueOf(const TClockOptions& options, const TOptionRule& rule) {
  return std::visit(
      [&](auto field) -> int32_t {
        const auto& value = options.*field;
        using TValue = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<TValue, std::optional<int32_t>>)
          return value.value_or(kNoValue);
        else if constexpr (std::is_same_v<TValue, std::string>)
          throw std::logic_error("a text option has no number");
        else
          return int32_t(value);
      },
      rule.Field);
}

// Whether the menu shows the value: its item checked as an on/off option is, or the item of its row.
::testing::AssertionResult MenuShows(TClockUnderTest& t, const TOptionRule& rule, int32_t value) {
  if (rule.Item && t.Item(rule.Item).Checked() != (value != 0))
    return ::testing::AssertionFailure() << rule.Item << " is " << (value ? "unchecked" : "checked");
  for (const TOptionRow& row : rule.Rows)
    if (t.Item(row.Item).Checked() != (row.Code == value))
      return ::testing::AssertionFailure() << row.Item << " is " << (row.Code == value ? "unchecked" : "checked");
  return ::testing::AssertionSuccess();
}

TEST(ClockController, EachOptionOfTheTableIsReadShownChosenAndStored) {
  for (const TOptionRule& rule : TClockController::kOptionRules) {
    if (rule.Name == nullptr) continue;  // Autostart, which the autostart entry keeps: below
    SCOPED_TRACE(rule.Name);
    if (std::holds_alternative<std::string TClockOptions::*>(rule.Field)) continue;  // the time zone: below
    const bool onOff = std::holds_alternative<bool TClockOptions::*>(rule.Field);
    // A value other than the one taken when none is stored: the other state, the last row, a place.
    const int32_t other = onOff ? !rule.Absent : !rule.Rows.empty() ? rule.Rows.back().Code : 123;
    {
      TClockUnderTest t;
      t.Create();
      EXPECT_EQ(ValueOf(t.Controller.Options(), rule), rule.Absent) << "none stored";
      EXPECT_TRUE(MenuShows(t, rule, rule.Absent));
    }
    {
      TClockUnderTest t;
      t.Settings.Values = {{rule.Name, other}};
      t.Create();
      EXPECT_EQ(ValueOf(t.Controller.Options(), rule), other) << "stored";
      EXPECT_TRUE(MenuShows(t, rule, other));
    }
    {
      TClockUnderTest t;
      t.Settings.Values = {{rule.Name, "a text"}};
      t.Create();
      EXPECT_EQ(t.Window.Errors, std::vector<std::string>{InvalidDataTypeMessage(rule.Name)}) << "of the wrong type";
    }
    if (rule.Item || !rule.Rows.empty()) {
      TClockUnderTest t;
      t.Create();
      t.Item(rule.Item ? rule.Item : rule.Rows.back().Item).Click();
      EXPECT_EQ(ValueOf(t.Controller.Options(), rule), other) << "chosen from the menu";
      EXPECT_TRUE(MenuShows(t, rule, other));
      EXPECT_EQ(std::get<int32_t>(t.Settings.Values[rule.Name]), other) << "stored at once";
    }
  }
}

// What StoreOptions writes (a new clock's values) is what a start reads back: every option of the
// store, and nothing of Autostart, which the autostart entry keeps for all the clocks.
TEST(ClockController, StoredOptionsAreReadBackAndAutostartIsNotStored) {
  TClockOptions options;
  options.Left = -40;
  options.Top = 700;
  options.Glass = false;
  options.StayOnTop = true;
  options.OnDesktop = false;
  options.HandColor = 3;
  options.Transparency = 4;
  options.SecondHand = false;
  options.LockPosition = true;
  options.ClickThrough = true;
  options.Size = 150;
  options.HideForFullScreen = true;
  options.TimeZone = "Asia/Tokyo";
  options.Autostart = true;
  TClockUnderTest t;
  TClockController::StoreOptions(t.Settings, options);
  EXPECT_TRUE(StoreHolds(t.Settings, {{kPosLeft, -40},
                                      {kPosTop, 700},
                                      {kGlass, 0},
                                      {kStayOnTop, 1},
                                      {kOnDesktop, 0},
                                      {kHandColor, 3},
                                      {kTransparency, 4},
                                      {kSecondHand, 0},
                                      {kLockPosition, 1},
                                      {kClickThrough, 1},
                                      {kSize, 150},
                                      {kHideForFullScreen, 1},
                                      {kTimeZone, std::string("Asia/Tokyo")}}));
  t.Create();
  EXPECT_TRUE(t.Window.Errors.empty());
  options.Autostart = false;  // no autostart entry
  EXPECT_EQ(t.Controller.Options(), options);
  EXPECT_FALSE(t.Item("Autostart1").Checked());
  EXPECT_FALSE(t.Item("Local1").Checked());

  options.Left.reset();
  TMemorySettings placeless;
  TClockController::StoreOptions(placeless, options);
  EXPECT_FALSE(placeless.Values.contains(kPosLeft)) << "no place, none stored";
  EXPECT_TRUE(placeless.Values.contains(kPosTop));
}

// The time zone: stored by its IANA name ("TimeZone", absent or "" for the local time); the dial
// shows the zone's time and its city, the hover text the city and the zone's date. An unknown
// stored zone is reported and the clock shows the local time; chosen, a zone shows at once.
TEST(ClockController, TheTimeZoneIsReadShownChosenAndStored) {
  // 2026-12-17 03:04:05 UTC: 12:04:05 in Tokyo, 22:04:05 the day before in New York; the local
  // time the fake pins is 10:10:10.
  constexpr TInstant kInstant{1797476645, 250};
  struct TCase {
    const char* Label;
    std::optional<TMemorySettings::TValue> Stored;
    const char* Zone;  // the option's value after the start
    TTimeOfDay Shown;
    const char *City, *Hover, *Error;
  };
  const TCase cases[] = {
      {"none stored", std::nullopt, "", {10, 10, 10, 0}, "", "Wednesday, 16 December 2026", ""},
      {"local", std::string(""), "", {10, 10, 10, 0}, "", "Wednesday, 16 December 2026", ""},
      {"Tokyo", std::string("Asia/Tokyo"), "Asia/Tokyo", {12, 4, 5, 250}, "Tokyo", "Tokyo: 2026-12-17 (4)", ""},
      {"New York",
       std::string("America/New_York"),
       "America/New_York",
       {22, 4, 5, 250},
       "New York",
       "New York: 2026-12-16 (3)",
       ""},
      {"an unknown zone",
       std::string("Mars/Olympus_Mons"),
       "",
       {10, 10, 10, 0},
       "",
       "Wednesday, 16 December 2026",
       "Ungültiger Wert für 'TimeZone'"},
      {"a path",
       std::string("../../etc/passwd"),
       "",
       {10, 10, 10, 0},
       "",
       "Wednesday, 16 December 2026",
       "Ungültiger Wert für 'TimeZone'"},
      {"a number",
       int32_t(9),
       "",
       {10, 10, 10, 0},
       "",
       "Wednesday, 16 December 2026",
       "Ungültiger Datentyp für 'TimeZone'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TClockUnderTest t;
    t.Clock.SetInstant(kInstant);
    if (c.Stored) t.Settings.Values[kTimeZone] = *c.Stored;
    t.Create();
    t.Controller.WindowShowing();
    EXPECT_EQ(t.Window.Errors, *c.Error ? std::vector<std::string>{c.Error} : std::vector<std::string>{});
    EXPECT_EQ(t.Controller.Options().TimeZone, c.Zone);
    const TTimeOfDay shown = t.Clock.ShownTime();
    EXPECT_EQ((std::array{shown.Hour, shown.Minute, shown.Second, shown.Millisecond}),
              (std::array{c.Shown.Hour, c.Shown.Minute, c.Shown.Second, c.Shown.Millisecond}));
    EXPECT_EQ(t.Clock.City(), c.City);
    EXPECT_EQ(t.Window.HoverText, c.Hover);
    EXPECT_EQ(std::count(t.Settings.Written.begin(), t.Settings.Written.end(), kTimeZone), 0) << "not written at start";
  }

  // Chosen: shown at once, stored, and Local again.
  TClockUnderTest t;
  t.Clock.SetInstant(kInstant);
  t.Create();
  t.Controller.WindowShowing();
  const int pushes = t.Clock.Frame().PushCount();
  t.Controller.ChooseTimeZone("Asia/Kathmandu");
  EXPECT_EQ(t.Clock.ShownTime().Hour, 8);
  EXPECT_EQ(t.Clock.ShownTime().Minute, 49) << "a quarter-hour offset: +5:45";
  EXPECT_EQ(t.Clock.City(), "Kathmandu");
  EXPECT_EQ(t.Window.HoverText, "Kathmandu: 2026-12-17 (4)");
  EXPECT_EQ(std::get<std::string>(t.Settings.Values[kTimeZone]), "Asia/Kathmandu");
  EXPECT_GT(t.Clock.Frame().PushCount(), pushes) << "the hands move at once";
  EXPECT_TRUE(FrameIsFresh(t.Clock, kBaseDpi));
  t.Controller.ChooseTimeZone("");
  EXPECT_EQ(t.Clock.City(), "");
  EXPECT_EQ(t.Clock.ShownTime().Hour, 10);
  EXPECT_EQ(t.Window.HoverText, "Wednesday, 16 December 2026");
  EXPECT_EQ(std::get<std::string>(t.Settings.Values[kTimeZone]), "");
  t.Controller.ChooseTimeZone("Nowhere/Else");
  EXPECT_EQ(t.Controller.Options().TimeZone, "") << "a zone not offered stands for the local time";
}

// The menu's "Time Zone": "Local", a separator, a submenu per region listing its zones by city,
// "UTC"; the zone's item chooses it, and the check marks show the zone chosen, in whatever submenu.
TEST(ClockController, TheTimeZoneMenuListsTheZonesByRegionAndCity) {
  TClockUnderTest t;
  t.Clock.SetInstant({1797476645, 0});
  t.Create();
  TMenuItem& zones = t.Item("TimeZone1");
  std::vector<std::string> captions;
  for (int i = 0; i < zones.Count(); ++i) captions.push_back(zones.Items(i)->Caption());
  EXPECT_EQ(captions, (std::vector<std::string>{"Local", "-", "Africa", "America", "Antarctica", "Asia", "Atlantic",
                                                "Australia", "Europe", "Indian", "Pacific", "UTC"}));
  const auto find = [](TMenuItem& menu, std::string_view caption) -> TMenuItem* {
    for (int i = 0; i < menu.Count(); ++i)
      if (menu.Items(i)->Caption() == caption) return menu.Items(i);
    return nullptr;
  };
  TMenuItem* asia = find(zones, "Asia");
  TMenuItem* america = find(zones, "America");
  ASSERT_TRUE(asia && america);
  TMenuItem* tokyo = find(*asia, "Tokyo");
  TMenuItem* buenosAires = find(*america, "Buenos Aires");
  ASSERT_TRUE(tokyo && buenosAires) << "cities by the IANA name's last part, underscores as spaces";
  EXPECT_EQ(find(*america, "Tokyo"), nullptr);
  size_t offered = 0;
  for (int i = 0; i < zones.Count(); ++i) offered += zones.Items(i)->Count() ? zones.Items(i)->Count() : 0;
  EXPECT_EQ(offered + 1, ZoneTable().size()) << "every zone of the table but UTC in a region's submenu";
  EXPECT_TRUE(t.Item("Local1").Checked());
  EXPECT_FALSE(tokyo->Checked());

  tokyo->Click();
  EXPECT_EQ(t.Controller.Options().TimeZone, "Asia/Tokyo");
  EXPECT_EQ(std::get<std::string>(t.Settings.Values[kTimeZone]), "Asia/Tokyo");
  EXPECT_EQ(t.Clock.ShownTime().Hour, 12);
  EXPECT_TRUE(tokyo->Checked());
  EXPECT_FALSE(t.Item("Local1").Checked());
  buenosAires->Click();
  EXPECT_EQ(t.Controller.Options().TimeZone, "America/Argentina/Buenos_Aires");
  EXPECT_TRUE(buenosAires->Checked());
  EXPECT_FALSE(tokyo->Checked()) << "one zone checked across the submenus";
  find(zones, "UTC")->Click();
  EXPECT_EQ(t.Clock.ShownTime().Hour, 3);
  EXPECT_EQ(t.Clock.City(), "UTC");
  t.Item("Local1").Click();
  EXPECT_EQ(t.Controller.Options().TimeZone, "");
  EXPECT_TRUE(t.Item("Local1").Checked());
  EXPECT_FALSE(buenosAires->Checked());
  EXPECT_FALSE(find(zones, "UTC")->Checked());
}

TEST(ClockController, FirstStartPutsTheClockAtTheTopRightWithTheDefaults) {
  TClockUnderTest t;
  t.Create();
  EXPECT_TRUE(t.Window.Errors.empty());
  EXPECT_EQ(t.Window.Place, (TPoint{1280 - 196, 0}));
  EXPECT_EQ(t.Window.Log, std::vector<std::string>{"ActivateFrame"});
  EXPECT_EQ(t.Clock.Frame().AlphaBlendValue(), 0) << "invisible until the intro";
  EXPECT_EQ(t.Controller.TargetAlpha(), 203);
  EXPECT_TRUE(t.Clock.Glass());
  EXPECT_TRUE(t.Item("GlassEffect1").Checked());
  EXPECT_EQ(t.CheckedHandColor(), "Black1");
  EXPECT_EQ(t.Clock.HandColor(), TColor32::Argb(0xFF000000));
  EXPECT_EQ(t.Clock.TextColor(), clRed);
  EXPECT_EQ(t.CheckedTransparency(), "N201");
  EXPECT_TRUE(t.Item("OnDesktop1").Checked());
  EXPECT_FALSE(t.Item("StayOnTop1").Checked());
  EXPECT_FALSE(t.Item("Autostart1").Checked());
  EXPECT_TRUE(StoreHolds(t.Settings, {{kHandColor, 0}, {kTransparency, 1}})) << "only these are written at start";

  t.Controller.WindowShowing();
  EXPECT_EQ(t.Window.Log.back(), "SetOnDesktop(true)");
  EXPECT_TRUE(StoreHolds(t.Settings, {{kHandColor, 0}, {kTransparency, 1}, {kStayOnTop, 0}, {kOnDesktop, 1}}));
  t.Controller.WindowClosing();
  EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kPosLeft]), 1280 - 196);
  EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kPosTop]), 0);
}

TEST(ClockController, StoredSettingsAreApplied) {
  constexpr int kTopRight = INT_MIN;  // the first-run place's left edge
  // What the clock shows after starting over the stored values; each row checks what it names.
  struct TCase {
    const char* Name;
    TValues Stored;
    std::optional<TPoint> Place = {};
    const char* HandItem = nullptr;
    std::optional<TColor32> HandColor = {};
    std::optional<int32_t> StoredHandColor = {};
    const char* TransparencyItem = nullptr;
    std::optional<int32_t> TargetAlpha = {}, StoredTransparency = {};
    std::optional<bool> Glass = {}, StayOnTop = {}, OnDesktop = {};
  };
  const TCase cases[] = {
      {.Name = "a place", .Stored = {{kPosLeft, 300}, {kPosTop, 200}}, .Place = TPoint{300, 200}},
      {.Name = "PosLeft without PosTop", .Stored = {{kPosLeft, 300}}, .Place = TPoint{300, 0}},
      {.Name = "PosTop without PosLeft", .Stored = {{kPosTop, 77}}, .Place = TPoint{kTopRight, 0}},
      {.Name = "HandColor 7",
       .Stored = {{kHandColor, 7}},
       .HandItem = "Black1",
       .HandColor = TColor32::Argb(0xFF000000),
       .StoredHandColor = 0},
      {.Name = "HandColor 1",
       .Stored = {{kHandColor, 1}},
       .HandItem = "Gray1",
       .HandColor = TColor32::Argb(0xFF7F7F7F),
       .StoredHandColor = 1},
      {.Name = "HandColor 4",
       .Stored = {{kHandColor, 4}},
       .HandItem = "Blue1",
       .HandColor = TColor32::Argb(0xFF0000FF)},
      {.Name = "Transparency 9",
       .Stored = {{kTransparency, 9}},
       .TransparencyItem = "N01",
       .TargetAlpha = 255,
       .StoredTransparency = 0},
      {.Name = "Transparency 0", .Stored = {{kTransparency, 0}}, .TransparencyItem = "N01", .TargetAlpha = 255},
      {.Name = "Transparency 3",
       .Stored = {{kTransparency, 3}},
       .TransparencyItem = "N601",
       .TargetAlpha = 102,
       .StoredTransparency = 3},
      {.Name = "Transparency 4", .Stored = {{kTransparency, 4}}, .TransparencyItem = "N801", .TargetAlpha = 51},
      {.Name = "Glass off", .Stored = {{kGlass, 0}}, .Glass = false},
      {.Name = "StayOnTop on, OnDesktop off",
       .Stored = {{kStayOnTop, 1}, {kOnDesktop, 0}},
       .StayOnTop = true,
       .OnDesktop = false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TClockUnderTest t;
    t.Settings.Values = c.Stored;
    t.Create();
    EXPECT_TRUE(t.Window.Errors.empty());
    if (c.Place) {
      EXPECT_EQ(t.Window.Place, (TPoint{c.Place->X == kTopRight ? 1280 - 196 : c.Place->X, c.Place->Y}));
    }
    if (c.HandItem) {
      EXPECT_EQ(t.CheckedHandColor(), c.HandItem);
    }
    if (c.HandColor) {
      EXPECT_EQ(t.Clock.HandColor(), *c.HandColor);
    }
    if (c.StoredHandColor) {
      EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kHandColor]), *c.StoredHandColor);
    }
    if (c.TransparencyItem) {
      EXPECT_EQ(t.CheckedTransparency(), c.TransparencyItem);
    }
    if (c.TargetAlpha) {
      EXPECT_EQ(t.Controller.TargetAlpha(), *c.TargetAlpha);
    }
    if (c.StoredTransparency) {
      EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kTransparency]), *c.StoredTransparency);
    }
    if (c.Glass) {
      EXPECT_EQ(t.Clock.Glass(), *c.Glass);
      EXPECT_EQ(t.Item("GlassEffect1").Checked(), *c.Glass);
    }
    if (c.StayOnTop) {
      EXPECT_EQ(t.Item("StayOnTop1").Checked(), *c.StayOnTop);
    }
    if (c.OnDesktop) {
      EXPECT_EQ(t.Item("OnDesktop1").Checked(), *c.OnDesktop);
    }
  }
}

TEST(ClockController, AnAutostartEntryOfAnyKindIsChecked) {
  TClockUnderTest t;
  t.Autostart.Entry = "another copy";
  t.Create();
  EXPECT_TRUE(t.Item("Autostart1").Checked());
}

// A value of the wrong type ends the start-up at the step that reads it: it is shown, the steps
// before it are done, and what the later ones would set keeps its design-time state.
TEST(ClockController, AWrongTypedValueIsShownAndTheLaterStepsAreSkipped) {
  struct TCase {
    const char* Wrong;
    TPoint Place;          // the form's design-time place where the position was not applied
    bool StayOnTopRead;    // StayOnTop1 checked from the store (stored as 1 in every case)
    const char* HandItem;  // the design-time check is "Black1"
  } cases[] = {
      {kPosLeft, {0, 0}, false, "Black1"},        {kPosTop, {300, 0}, false, "Black1"},
      {kGlass, {300, 200}, false, "Black1"},      {kStayOnTop, {300, 200}, false, "Black1"},
      {kOnDesktop, {300, 200}, true, "Black1"},   {kHandColor, {300, 200}, true, "Black1"},
      {kTransparency, {300, 200}, true, "Gray1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Wrong);
    TClockUnderTest t;
    t.Settings.Values = {{kPosLeft, 300}, {kPosTop, 200}, {kStayOnTop, 1}, {kOnDesktop, 0}, {kHandColor, 1}};
    t.Settings.Values[c.Wrong] = "1";
    t.Create();
    EXPECT_EQ(t.Window.Errors, std::vector<std::string>{InvalidDataTypeMessage(c.Wrong)});
    EXPECT_EQ(t.Window.Place, c.Place);
    EXPECT_EQ(t.Item("StayOnTop1").Checked(), c.StayOnTopRead);
    EXPECT_EQ(t.CheckedHandColor(), c.HandItem);
    EXPECT_EQ(t.Item("GlassEffect1").Checked(), c.StayOnTopRead || std::string(c.Wrong) == kStayOnTop)
        << "read (none stored: on) once the reading got past it, else its design-time state";
    EXPECT_TRUE(t.Settings.Written.empty()) << "HandColor and Transparency are written after the reads";
    // The intro still fades the clock in, to the level shown ("20 %" at design time), so that the
    // clock and its menu can be reached.
    EXPECT_EQ(t.Controller.TargetAlpha(), 203);
    t.RunIntro();
    EXPECT_EQ(t.Clock.Frame().AlphaBlendValue(), 203);
  }
}

TEST(ClockController, AStoreThatCannotBeReadIsReportedAndTheClockStartsWithTheDefaults) {
  TClockUnderTest t;
  t.Settings.Problem = "settings.ini: Permission denied";
  t.Create();
  EXPECT_EQ(t.Window.Errors, std::vector<std::string>{"settings.ini: Permission denied"});
  EXPECT_EQ(t.Window.Place, (TPoint{1280 - 196, 0}));
  EXPECT_EQ(t.CheckedTransparency(), "N201");
}

// A store the clock cannot write (unreadable, read-only, no folder to be made): the start still gives
// the clock its whole menu, and each choice says once that it was not stored, also one that
// stores two values.
TEST(ClockController, AStoreThatCannotBeWrittenIsReportedOncePerChoice) {
  const struct {
    const char* Label;
    std::optional<std::string> Problem;
    std::vector<std::string> AtStart;
  } cases[] = {
      {"readable", std::nullopt, {"refused HandColor"}},
      {"unreadable", "settings.ini: cannot be read", {"settings.ini: cannot be read"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TClockUnderTest t;
    t.Settings.Problem = c.Problem;
    t.Settings.WriteFailure = "refused";
    t.Create();
    EXPECT_EQ(t.Window.Errors, c.AtStart);
    EXPECT_EQ(t.Item("TimeZone1").Count(), 12) << "the zones' items are there";
    EXPECT_EQ(t.CheckedTransparency(), "N201");
    const std::pair<const char*, const char*> choices[] = {
        {"Gray1", "refused HandColor"}, {"OnDesktop1", "refused StayOnTop"}, {"Local1", "refused TimeZone"}};
    for (const auto& [item, error] : choices) {
      t.Window.Errors.clear();
      try {
        t.Item(item).Click();
      } catch (const std::exception& raised) {
        t.Window.ShowError(raised.what());
      }
      EXPECT_EQ(t.Window.Errors, std::vector<std::string>{error}) << item;
    }
  }
}

TEST(ClockController, PlacementTransitions) {
  enum TMode { Normal, Topmost, Desktop };
  struct TCase {
    TMode From;
    const char* Chosen;
    TMode To;
    std::vector<std::string> Calls;
  } cases[] = {
      {Normal, "StayOnTop1", Topmost, {"SetStayOnTop(true)"}},
      {Normal, "OnDesktop1", Desktop, {"SetOnDesktop(true)"}},
      {Topmost, "StayOnTop1", Normal, {"SetStayOnTop(false)"}},
      {Topmost, "OnDesktop1", Desktop, {"SetStayOnTop(false)", "SetOnDesktop(true)"}},
      {Desktop, "OnDesktop1", Normal, {"SetOnDesktop(false)"}},
      {Desktop, "StayOnTop1", Topmost, {"SetOnDesktop(false)", "SetStayOnTop(true)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.From << " choosing " << c.Chosen);
    TClockUnderTest t;
    t.Settings.Values = {{kStayOnTop, c.From == Topmost}, {kOnDesktop, c.From == Desktop}};
    t.Create();
    t.Controller.WindowShowing();
    t.Window.Log.clear();
    t.Settings.Written.clear();
    t.Item(c.Chosen).Click();
    EXPECT_EQ(t.Window.Log, c.Calls);
    EXPECT_EQ(t.Item("StayOnTop1").Checked(), c.To == Topmost);
    EXPECT_EQ(t.Item("OnDesktop1").Checked(), c.To == Desktop);
    EXPECT_EQ(t.Settings.Written, (std::vector<std::string>{kStayOnTop, kOnDesktop})) << "both, StayOnTop first";
    EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kStayOnTop]), c.To == Topmost);
    EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kOnDesktop]), c.To == Desktop);
  }
}

TEST(ClockController, AtShowTheStoredModeIsAppliedAndBothOnGiveTheDesktop) {
  struct TCase {
    bool StayOnTop, OnDesktop;
    std::vector<std::string> Calls;
    bool Writes;
  } cases[] = {
      {true, true, {"SetStayOnTop(false)", "SetOnDesktop(true)"}, true},
      {true, false, {"SetStayOnTop(true)"}, true},
      {false, false, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.StayOnTop << c.OnDesktop);
    TClockUnderTest t;
    t.Settings.Values = {{kStayOnTop, c.StayOnTop}, {kOnDesktop, c.OnDesktop}};
    t.Create();
    t.Window.Log.clear();
    t.Settings.Written.clear();
    t.Controller.WindowShowing();
    EXPECT_EQ(t.Window.Log, c.Calls);
    EXPECT_EQ(t.Settings.Written.size(), c.Writes ? 2u : 0u);
    if (c.Writes) {
      EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kStayOnTop]), c.StayOnTop && !c.OnDesktop);
    }
  }
}

TEST(ClockController, RadioItemsApplyAndStoreTheirLevelAndColour) {
  TClockUnderTest t;
  t.Create();  // "20 %" and "Black" checked
  struct TCase {
    const char* Item;
    const char* Setting;
    int32_t Code;
    uint32_t Value;  // the whole-window alpha at once, or the hand colour of the next frame
  } cases[] = {
      {"N01", kTransparency, 0, 255},        {"N801", kTransparency, 4, 51},
      {"N801", kTransparency, 4, 51},  // the checked item again: it stays checked, nothing changes
      {"White1", kHandColor, 2, 0xFFFFFFFF}, {"Green1", kHandColor, 3, 0xFF00FF00},
      {"Green1", kHandColor, 3, 0xFF00FF00}, {"Black1", kHandColor, 0, 0xFF000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Item);
    t.Item(c.Item).Click();
    EXPECT_EQ(std::get<int32_t>(t.Settings.Values[c.Setting]), c.Code);
    const bool transparency = c.Setting == std::string(kTransparency);
    EXPECT_EQ(transparency ? t.CheckedTransparency() : t.CheckedHandColor(), c.Item);
    EXPECT_EQ(transparency ? uint32_t(t.Clock.Frame().AlphaBlendValue()) : t.Clock.HandColor().Argb(), c.Value);
    if (transparency) {
      EXPECT_EQ(t.Controller.TargetAlpha(), int32_t(c.Value));
    }
  }
}

TEST(ClockController, GlassAutostartTheWebPageAndClose) {
  TClockUnderTest t;
  t.Create();  // glass on
  t.Item("GlassEffect1").Click();
  EXPECT_FALSE(t.Clock.Glass());
  EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kGlass]), 0);
  t.Item("GlassEffect1").Click();
  EXPECT_TRUE(t.Clock.Glass());
  EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kGlass]), 1);

  t.Item("Autostart1").Click();  // on: written
  EXPECT_EQ(t.Autostart.Entry, "this program");
  EXPECT_TRUE(t.Item("Autostart1").Checked());
  t.Item("Autostart1").Click();  // off: removed
  EXPECT_FALSE(t.Autostart.Entry);
  EXPECT_FALSE(t.Item("Autostart1").Checked());
  t.Autostart.Entry = "another copy";  // appears meanwhile
  t.Item("Autostart1").Click();        // on: left as it is
  EXPECT_EQ(t.Autostart.Entry, "another copy");
  t.Item("Autostart1").Click();  // off: whatever is there goes
  EXPECT_FALSE(t.Autostart.Entry);

  t.Item("Lumidal1").Click();
  EXPECT_EQ(t.Window.Opened, std::vector<std::string>{"https://www.quorvane.com"});

  EXPECT_FALSE(t.Window.Quitting);
  t.Item("est1").Click();
  EXPECT_TRUE(t.Window.Quitting);
  EXPECT_FALSE(t.Settings.Values.contains(kPosLeft)) << "the place is stored when the clock is destroyed";
}

TEST(ClockController, EachTickPushesAFrameAndArmsTheNextForTheStartOfTheNextSecond) {
  TClockUnderTest t;
  t.Create();
  for (int ms : {0, 1, 499, 984, 985, 999}) {
    t.Clock.SetTime({10, 10, 10, ms});
    const int pushes = t.Clock.Frame().PushCount();
    t.Controller.Tick();
    EXPECT_EQ(t.Window.Timers.at(TClockTimer::Tick), NextTickInterval(ms)) << "the tick at " << ms << " ms";
    EXPECT_EQ(t.Clock.Frame().PushCount(), pushes + 1);
  }
}

// Ticks modelled over a day, each arriving late by up to a period of the system's clock as a real
// timer may: every second is shown once, within 50 ms after it begins.
TEST(ClockController, EverySecondIsShownOnceJustAfterItBegins) {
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

// The time set or stepped, the time zone changed, a resume from sleep: the right time at once, and
// the next tick at the start of the next second of the new time.
TEST(ClockController, ATimeChangeDrawsAtOnceAndArmsTheTickOnTheSecond) {
  TClockUnderTest t;
  t.Create();
  t.Clock.SetTime({3, 4, 5, 0});
  t.Controller.Tick();
  ASSERT_EQ(t.Window.Timers.at(TClockTimer::Tick), NextTickInterval(0));
  t.Clock.SetTime({9, 30, 12, 700});  // the clock was set
  const int pushes = t.Clock.Frame().PushCount();
  t.Controller.TimeChanged();
  EXPECT_EQ(t.Clock.Frame().PushCount(), pushes + 1);
  EXPECT_EQ(t.Window.Timers.at(TClockTimer::Tick), NextTickInterval(700));
  EXPECT_TRUE(FrameIsFresh(t.Clock, 96)) << "the frame of the new time";
}

// A clock stepped ten times a second (a virtual machine's clock sync, a resume followed by a zone
// change): for 3 s of such steps the clock draws at most one frame a second for them, each with the
// time then, beside its ticks; and then ticks on as usual. The window's timer fires when it is due.
TEST(ClockController, ABurstOfTimeChangesCostsOneFrameASecond) {
  for (const bool secondHand : {true, false}) {
    SCOPED_TRACE(secondHand ? "with the second hand" : "without it");
    TClockUnderTest t;
    t.Settings.Values = {{kSecondHand, secondHand ? 1 : 0}};
    t.Create();
    const uint64_t start = t.Window.Steady;
    const auto timeAt = [&](uint64_t steady) {
      const uint64_t ms = 12'000 + steady - start;  // from 09:30:12.000 on
      return TTimeOfDay{9, 30 + int(ms / 60'000), int(ms / 1000 % 60), int(ms % 1000)};
    };
    t.Clock.SetTime(timeAt(start));
    t.Controller.Tick();
    std::vector<uint64_t> frames;  // when each frame came, from the start
    bool lastStepFresh = false;    // the frame for the last step shows the time then
    // Every 10 ms of steady time: the tick when it is due, and a step of the wall clock every
    // 100 ms for the first 3 s.
    for (uint64_t now = start + 10; now <= start + 6000; now += 10) {
      t.Window.Steady = now;
      t.Clock.SetTime(timeAt(now));
      const uint64_t pushes = t.Clock.Frame().PushCount();
      if (now - start <= 3000 && (now - start) % 100 == 0) t.Controller.TimeChanged();
      if (t.Window.Due(TClockTimer::Tick)) t.Controller.Tick();
      if (t.Clock.Frame().PushCount() == pushes) continue;
      frames.push_back(now - start);
      if (now - start > 3000 && now - start <= 4000) lastStepFresh = FrameIsFresh(t.Clock, 96);
    }
    // The ticks of the second hand come on the second (15 ms after it begins).
    const auto isTick = [](uint64_t at) { return at % 1000 == 20 || at % 1000 == 10; };
    for (uint64_t from = 0; from + 1000 <= 3000; from += 100) {
      const auto steps = std::count_if(frames.begin(), frames.end(), [&](uint64_t at) {
        return at > from && at <= from + 1000 && !(secondHand && isTick(at));
      });
      EXPECT_LE(steps, 1) << "frames for the steps in the second after " << from << " ms";
    }
    const auto shownForSteps = std::count_if(frames.begin(), frames.end(), [&](uint64_t at) { return at <= 3000; });
    EXPECT_GE(shownForSteps, 3) << "the steps are shown, a second apart";
    EXPECT_TRUE(lastStepFresh) << "the last step is shown within a second, at the time then";
    // Then: the second hand's tick once a second, or none without it (the next is on the minute).
    const auto after = std::count_if(frames.begin(), frames.end(), [](uint64_t at) { return at > 3200; });
    EXPECT_EQ(after, secondHand ? 2 : 0);
  }
}

TEST(ClockController, NothingIsDrawnOrArmedWhileTheClockCannotBeSeen) {
  TClockUnderTest t;
  t.Create();
  t.Controller.Tick();
  ASSERT_TRUE(t.Window.Timers.contains(TClockTimer::Tick));
  const int pushes = t.Clock.Frame().PushCount();

  t.Controller.SetConcealed(TConcealment::ScreenSaver, true);
  EXPECT_FALSE(t.Window.Timers.contains(TClockTimer::Tick)) << "no tick wakes the program";
  t.Controller.SetConcealed(TConcealment::Locked, true);
  t.Controller.Tick();  // a tick that was already on its way
  t.Controller.TimeChanged();
  t.Controller.SetConcealed(TConcealment::ScreenSaver, false);  // still locked
  EXPECT_EQ(t.Clock.Frame().PushCount(), pushes) << "no frame while hidden";
  EXPECT_FALSE(t.Window.Timers.contains(TClockTimer::Tick));

  t.Clock.SetTime({11, 0, 42, 300});
  t.Controller.SetConcealed(TConcealment::Locked, false);
  EXPECT_EQ(t.Clock.Frame().PushCount(), pushes + 1) << "the right time at once";
  EXPECT_EQ(t.Window.Timers.at(TClockTimer::Tick), NextTickInterval(300)) << "and ticking on the second again";
  t.Controller.SetConcealed(TConcealment::Locked, false);  // ended twice: nothing more
  EXPECT_EQ(t.Clock.Frame().PushCount(), pushes + 1);
  EXPECT_TRUE(FrameIsFresh(t.Clock, 96));
}

// A full-screen window active on the clock's monitor, in each placement, with "Hide for Full
// Screen" and without: whether the clock leaves the screen and sleeps; when the window ends, the
// clock is back in its place and placement, with the right time and ticking.
TEST(ClockController, AFullScreenWindowHidesTheClockOnlyWhenAskedAndCoversAnyButOneOnTop) {
  struct TCase {
    const char* Name;
    TValues Stored;
    bool Hidden, Asleep;
  } cases[] = {
      {"on top, asked to hide", {{kStayOnTop, 1}, {kOnDesktop, 0}, {kHideForFullScreen, 1}}, true, true},
      {"on top, not asked", {{kStayOnTop, 1}, {kOnDesktop, 0}}, false, false},
      {"on the desktop, not asked: covered", {}, false, true},
      {"on the desktop, asked", {{kHideForFullScreen, 1}}, true, true},
      {"an ordinary window, not asked: covered", {{kOnDesktop, 0}}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TClockUnderTest t;
    t.Settings.Values = c.Stored;
    t.Create();
    t.Controller.WindowShowing();
    t.Controller.Tick();
    const auto log = t.Window.Log;
    const int pushes = t.Clock.Frame().PushCount();

    t.Controller.FullScreenChanged(true);
    EXPECT_EQ(t.Window.Visible, !c.Hidden);
    EXPECT_EQ(t.Controller.Concealed(), c.Asleep);
    EXPECT_EQ(t.Window.Timers.contains(TClockTimer::Tick), !c.Asleep) << "no tick while asleep";
    t.Controller.Tick();  // a tick on its way
    if (c.Asleep) EXPECT_EQ(t.Clock.Frame().PushCount(), pushes) << "no frame";

    t.Clock.SetTime({11, 0, 42, 300});
    t.Controller.FullScreenChanged(false);
    EXPECT_TRUE(t.Window.Visible);
    EXPECT_FALSE(t.Controller.Concealed());
    if (c.Asleep) {
      EXPECT_EQ(t.Window.Timers.at(TClockTimer::Tick), NextTickInterval(300)) << "ticking on the second again";
      EXPECT_TRUE(FrameIsFresh(t.Clock, 96)) << "the right time at once";
    }
    EXPECT_EQ(std::count(t.Window.Log.begin(), t.Window.Log.end(), "SetVisible(false)"), c.Hidden ? 1 : 0);
    // Nothing but leaving the screen and coming back: its place and placement stay.
    std::vector<std::string> expected = log;
    if (c.Hidden) expected.insert(expected.end(), {"SetVisible(false)", "SetVisible(true)"});
    EXPECT_EQ(t.Window.Log, expected);
  }
}

TEST(ClockController, HideForFullScreenChosenWhileAFullScreenWindowIsActiveHidesTheClockAtOnce) {
  TClockUnderTest t;
  t.Settings.Values = {{kStayOnTop, 1}, {kOnDesktop, 0}};
  t.Create();
  t.Controller.WindowShowing();
  t.Controller.FullScreenChanged(true);
  EXPECT_TRUE(t.Window.Visible) << "on top, above it";
  t.Item("HideForFullScreen1").Click();
  EXPECT_FALSE(t.Window.Visible);
  EXPECT_TRUE(t.Controller.Concealed());
  EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kHideForFullScreen]), 1);
  t.Item("StayOnTop1").Click();  // an ordinary window now: covered, and still off the screen
  EXPECT_FALSE(t.Window.Visible);
  t.Item("HideForFullScreen1").Click();
  EXPECT_TRUE(t.Window.Visible) << "back, though covered";
  EXPECT_TRUE(t.Controller.Concealed()) << "and asleep while covered";
  t.Controller.FullScreenChanged(false);
  EXPECT_FALSE(t.Controller.Concealed());
}

TEST(ClockController, ATickThatFailsTheSameWayRaisesOnceUntilOneSucceeds) {
  TClockUnderTest t;
  t.Create();
  std::string failure;
  t.Clock.Frame().OnPush = [&] {
    if (!failure.empty()) throw Exception(failure);
  };
  int raised = 0;
  const auto tick = [&] {
    try {
      t.Controller.Tick();
    } catch (const Exception&) {
      ++raised;
    }
    EXPECT_TRUE(t.Window.Timers.contains(TClockTimer::Tick)) << "the next tick is armed whatever happens";
  };
  failure = "no window";
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(raised, 1);
  failure = "another failure";
  tick();
  EXPECT_EQ(raised, 2) << "another failure is shown";
  failure.clear();
  tick();
  failure = "another failure";
  tick();
  tick();
  EXPECT_EQ(raised, 3) << "after a tick that succeeded, the failure is shown again";
}

// What each run of the intro's timer leaves: the interval it arms the timer for (0: none), the
// whole-window alpha, the dial text's colour and how many frames were pushed so far.
struct TIntroStep {
  unsigned Next;
  int Alpha;
  TColor Text;
  uint64_t Pushes;
};

// Runs the intro's timer until it is not armed again, `during` after each run; what each left.
std::vector<TIntroStep> RunIntroSteps(TClockUnderTest& t, const std::function<void(size_t run)>& during = {}) {
  std::vector<TIntroStep> steps;
  do {
    t.Controller.IntroStep();
    const auto armed = t.Window.Timers.find(TClockTimer::Intro);
    steps.push_back({armed == t.Window.Timers.end() ? 0u : armed->second, t.Clock.Frame().AlphaBlendValue(),
                     t.Clock.TextColor(), t.Clock.Frame().PushCount()});
    if (during) during(steps.size());
  } while (steps.back().Next != 0 && steps.size() < 100);
  return steps;
}

TEST(ClockController, TheIntroFadesInAndRunsTheTextColoursOneStepARunOfItsTimer) {
  struct TCase {
    std::optional<int32_t> Stored;
    int Steps;
    uint8_t Final;
  } cases[] = {{{}, 20, 203}, {0, 25, 255}, {4, 5, 51}};
  const TColor colours[] = {TColor::Bgr(0x6060C0), TColor::Bgr(0x8080FF), TColor::Bgr(0x6060C0), TColor::Bgr(0x3030A0)};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Transparency " << c.Stored.value_or(-1));
    TClockUnderTest t;
    if (c.Stored) t.Settings.Values[kTransparency] = *c.Stored;
    t.Create();
    const std::vector<TIntroStep> steps = RunIntroSteps(t);
    ASSERT_EQ(steps.size(), size_t(c.Steps + 5));
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "run " << i + 1);
      const TIntroStep& step = steps[i];
      EXPECT_GT(step.Pushes, i == 0 ? 0u : steps[i - 1].Pushes) << "each step is on the screen before the next";
      if (i < size_t(c.Steps)) {
        EXPECT_EQ(step.Next, 80u);
        EXPECT_EQ(step.Alpha, 10 * int(i + 1));
        EXPECT_EQ(step.Text, clRed);
      } else if (i < size_t(c.Steps) + 4) {
        EXPECT_EQ(step.Next, 100u);
        EXPECT_EQ(step.Alpha, c.Final);
        EXPECT_EQ(step.Text, colours[i - size_t(c.Steps)]);
      } else {
        EXPECT_EQ(step.Next, 0u) << "the intro ends";
        EXPECT_EQ(step.Alpha, c.Final);
        EXPECT_EQ(step.Text, TColor::Bgr(0x101070));
      }
    }
    t.Controller.IntroStep();
    EXPECT_EQ(t.Clock.Frame().PushCount(), steps.back().Pushes) << "a run after the end does nothing";
  }
}

TEST(ClockController, ALevelChosenDuringTheIntroIsWhereTheFadeEnds) {
  struct TCase {
    const char* Chosen;
    int Steps;
    uint8_t Final;
  } cases[] = {{"N601", 10, 102}, {"N01", 25, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Chosen);
    TClockUnderTest t;
    t.Create();  // "20 %": the fade would end at 203
    const auto steps = RunIntroSteps(t, [&](size_t run) {
      if (run == 3) t.Item(c.Chosen).Click();
    });
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(), [](const TIntroStep& s) { return s.Next == 80; }), c.Steps);
    EXPECT_EQ(t.Clock.Frame().AlphaBlendValue(), c.Final);
    EXPECT_EQ(t.CheckedTransparency(), c.Chosen);
  }
}

TEST(ClockController, CloseDuringTheIntroQuitsAfterTheStepInProgress) {
  TClockUnderTest t;
  t.Create();
  for (int run = 0; run < 3; ++run) t.Controller.IntroStep();
  t.Item("est1").Click();
  EXPECT_TRUE(t.Window.Quitting);
  EXPECT_EQ(t.Clock.Frame().AlphaBlendValue(), 30) << "the step that ran before Close is on the screen";
}

TEST(ClockController, APlaceOnNoMonitorGivesTheFirstRunPlace) {
  const std::vector<TRect> one = {{0, 0, 1280, 1024}};
  const std::vector<TRect> two = {{0, 0, 1280, 1024}, {1280, 0, 2560, 768}};
  struct TCase {
    TPoint Stored;
    std::vector<TRect> Monitors;
    bool Kept;
  } cases[] = {
      {{-5000, 9000}, one, false},  // far off every monitor
      {{1280, 0}, one, false},
      {{0, 1024}, one, false},  // just beyond the right and bottom edges
      {{-196, 0}, one, false},
      {{0, -196}, one, false},  // just beyond the left and top edges
      {{1279, 1023}, one, true},
      {{-195, -195}, one, true},  // one pixel on the monitor
      {{300, 200}, one, true},    // well inside it
      {{1500, 100}, two, true},
      {{1500, 800}, two, false},  // on the second monitor, and below it
      // At the limits of a 32-bit number, where the window's edges would overflow.
      {{INT32_MAX, INT32_MAX}, one, false},
      {{INT32_MAX - 100, 0}, two, false},
      {{0, INT32_MAX - 195}, one, false},
      {{INT32_MIN, INT32_MIN}, one, false},
      {{INT32_MIN, 0}, two, false},
      {{70000, 100}, one, false},  // beyond what an X11 coordinate holds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored at (" << c.Stored.X << ", " << c.Stored.Y << ")");
    TClockUnderTest t;
    t.Window.MonitorRects = c.Monitors;
    t.Settings.Values = {{kPosLeft, c.Stored.X}, {kPosTop, c.Stored.Y}};
    t.Create();
    const TPoint place = c.Kept ? c.Stored : TPoint{1280 - 196, 0};
    EXPECT_EQ(t.Window.Place, place);
    t.Controller.WindowClosing();
    EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kPosLeft]), c.Stored.X)
        << "a place kept is stored at the end; the top right, a fallback, is not";
    EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kPosTop]), c.Stored.Y);
  }
}

TEST(ClockController, TheFirstRunPlaceIsTheTopRightOfThePrimaryMonitorsWorkArea) {
  struct TCase {
    const char* Name;
    TRect WorkArea;
    TPoint Place;
  } cases[] = {
      {"a panel at the top", {0, 32, 1280, 1024}, {1280 - 196, 32}},
      {"a taskbar at the bottom", {0, 0, 1280, 984}, {1280 - 196, 0}},
      {"a dock at the right", {0, 0, 1230, 1024}, {1230 - 196, 0}},
      {"a panel at the top and one at the right", {0, 27, 1240, 1024}, {1240 - 196, 27}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TClockUnderTest t;
    t.Window.WorkArea = c.WorkArea;
    t.Create();
    EXPECT_EQ(t.Window.Place, c.Place) << "the first start";
    t.Window.Place = {3000, 3000};
    t.Controller.DisplayChanged();
    EXPECT_EQ(t.Window.Place, c.Place) << "a clock a display change leaves on no monitor";
    TClockUnderTest stored;
    stored.Window.WorkArea = c.WorkArea;
    stored.Settings.Values = {{kPosLeft, 300}, {kPosTop, 5}};
    stored.Create();
    EXPECT_EQ(stored.Window.Place, (TPoint{300, 5})) << "a stored place on the monitor is kept, under a panel too";
  }
}

TEST(ClockController, ADisplayChangeThatLeavesTheClockOnNoMonitorBringsItBack) {
  TClockUnderTest t;
  t.Window.MonitorRects = {{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}};
  t.Settings.Values = {{kPosLeft, 1500}, {kPosTop, 200}};
  t.Create();
  t.Controller.DisplayChanged();
  EXPECT_EQ(t.Window.Place, (TPoint{1500, 200})) << "a clock on a monitor stays";
  t.Window.MonitorRects = {{0, 0, 1280, 1024}};  // the second monitor is gone
  t.Controller.DisplayChanged();
  EXPECT_EQ(t.Window.Place, (TPoint{1280 - 196, 0}));
  t.Window.MonitorRects = {{-1024, 0, 0, 768}, {0, 0, 800, 600}};  // the primary one is first
  t.Window.MonitorNames = {"left", "small"};                       // two other monitors
  t.Window.Place = {3000, 3000};
  t.Controller.DisplayChanged();
  EXPECT_EQ(t.Window.Place, (TPoint{-196, 0})) << "the primary monitor's top right";
}

// The places per monitor layout at run time and from one start to the next, as steps on a clock:
// its monitor away and back (a monitor that loses its right half and gets it back, as Xvfb's one
// output does; a laptop docked and undocked), a drag on the fallback place, moves by the window
// manager, the close.
TEST(ClockController, EachClockGoesBackToItsPlaceOnEachMonitorLayout) {
  const std::vector<TRect> wide{{0, 0, 2560, 1024}}, narrow{{0, 0, 1280, 1024}};
  const std::vector<TRect> laptop{{0, 0, 1280, 800}}, docked{{0, 0, 1280, 800}, {1280, 0, 3200, 1080}};
  const std::vector<std::string> screen{"screen"}, laptopNames{"eDP-1"}, dockedNames{"eDP-1", "DP-1"};
  enum TKind { Start, Change, Drag, Click, ManagerMove, Close };
  struct TStep {
    TKind Kind;
    const std::vector<TRect>* Rects = nullptr;  // the monitors from this step on
    const std::vector<std::string>* Names = nullptr;
    TPoint To;      // a drag's or a move's end
    TPoint Place;   // where the clock is after the step
    TPoint Stored;  // PosLeft and PosTop after it
  };
  struct TCase {
    const char* Name;
    std::map<std::string, TMemorySettings::TValue, std::less<>> Values;
    std::vector<TStep> Steps;
    const char* Places;  // MonitorPlaces at the end
  } cases[] = {
      {"the monitor loses its right half and gets it back",
       {{kPosLeft, 1500}, {kPosTop, 200}, {kMonitorPlaces, "screen=screen:1500,200"}},
       {{Start, &wide, &screen, {}, {1500, 200}, {1500, 200}},
        {Change, &narrow, &screen, {}, {1280 - 196, 0}, {1500, 200}},
        {ManagerMove, nullptr, nullptr, {1000, 20}, {1000, 20}, {1500, 200}},
        {Click, nullptr, nullptr, {}, {1000, 20}, {1500, 200}},
        {Change, &wide, &screen, {}, {1500, 200}, {1500, 200}},
        {Close, nullptr, nullptr, {}, {1500, 200}, {1500, 200}}},
       "screen=screen:1500,200"},
      {"closed while the monitor is away, started again with it away, then with it back",
       {{kPosLeft, 1500}, {kPosTop, 200}, {kMonitorPlaces, "screen=screen:1500,200"}},
       {{Start, &narrow, &screen, {}, {1280 - 196, 0}, {1500, 200}},
        {Close, nullptr, nullptr, {}, {1280 - 196, 0}, {1500, 200}},
        {Start, &wide, &screen, {}, {1500, 200}, {1500, 200}}},
       "screen=screen:1500,200"},
      {"a drag on the fallback place is a new choice, and stays when the monitor is back",
       {{kPosLeft, 1500}, {kPosTop, 200}, {kMonitorPlaces, "screen=screen:1500,200"}},
       {{Start, &wide, &screen, {}, {1500, 200}, {1500, 200}},
        {Change, &narrow, &screen, {}, {1280 - 196, 0}, {1500, 200}},
        {Drag, nullptr, nullptr, {700, 300}, {700, 300}, {700, 300}},
        {Change, &wide, &screen, {}, {700, 300}, {700, 300}},
        {ManagerMove, nullptr, nullptr, {720, 310}, {720, 310}, {720, 310}}},
       "screen=screen:720,310"},
      {"docked and undocked: each layout's place",
       {{kPosLeft, 1000}, {kPosTop, 50}},
       {{Start, &laptop, &laptopNames, {}, {1000, 50}, {1000, 50}},
        {Close, nullptr, nullptr, {}, {1000, 50}, {1000, 50}},
        {Start, &docked, &dockedNames, {}, {1000, 50}, {1000, 50}},
        {Drag, nullptr, nullptr, {2000, 300}, {2000, 300}, {2000, 300}},
        {Change, &laptop, &laptopNames, {}, {1000, 50}, {2000, 300}},
        {Change, &docked, &dockedNames, {}, {2000, 300}, {2000, 300}},
        {Change, &laptop, &laptopNames, {}, {1000, 50}, {2000, 300}},
        {Close, nullptr, nullptr, {}, {1000, 50}, {1000, 50}},
        {Start, &docked, &dockedNames, {}, {2000, 300}, {1000, 50}}},
       "eDP-1=eDP-1:1000,50;DP-1+eDP-1=DP-1:720,300"},
      {"the window manager moves the clock before the program hears of the change",
       {{kPosLeft, 2000}, {kPosTop, 300}, {kMonitorPlaces, "DP-1+eDP-1=DP-1:720,300"}},
       {{Start, &docked, &dockedNames, {}, {2000, 300}, {2000, 300}},
        {ManagerMove, &laptop, &laptopNames, {1000, 300}, {1000, 300}, {2000, 300}},
        {Change, &docked, &dockedNames, {}, {2000, 300}, {2000, 300}}},
       "DP-1+eDP-1=DP-1:720,300"},
      {"an older version's place, its monitor away before anything is stored: back when it is back",
       {{kPosLeft, 2000}, {kPosTop, 300}},
       {{Start, &docked, &dockedNames, {}, {2000, 300}, {2000, 300}},
        {Change, &laptop, &laptopNames, {}, {1280 - 196, 0}, {2000, 300}},
        {Close, nullptr, nullptr, {}, {1280 - 196, 0}, {2000, 300}},
        {Start, &docked, &dockedNames, {}, {2000, 300}, {2000, 300}},
        {Change, &laptop, &laptopNames, {}, {1280 - 196, 0}, {2000, 300}},
        {Change, &docked, &dockedNames, {}, {2000, 300}, {2000, 300}}},
       ""},
      {"an older version's place, on no monitor: the fallback, the stored place kept",
       {{kPosLeft, 3000}, {kPosTop, 300}},
       {{Start, &laptop, &laptopNames, {}, {1280 - 196, 0}, {3000, 300}},
        {Close, nullptr, nullptr, {}, {1280 - 196, 0}, {3000, 300}}},
       ""},
      {"a damaged value is no place: PosLeft and PosTop stand, and the close writes it afresh",
       {{kPosLeft, 300}, {kPosTop, 30}, {kMonitorPlaces, "%%;==:,"}},
       {{Start, &laptop, &laptopNames, {}, {300, 30}, {300, 30}}, {Close, nullptr, nullptr, {}, {300, 30}, {300, 30}}},
       "eDP-1=eDP-1:300,30"},
      {"a value of the wrong type is no place either",
       {{kPosLeft, 300}, {kPosTop, 30}, {kMonitorPlaces, 7}},
       {{Start, &laptop, &laptopNames, {}, {300, 30}, {300, 30}}},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemorySettings settings;
    settings.Values = c.Values;
    std::optional<TClockUnderTest> t;
    const std::vector<TRect>* rects = nullptr;
    const std::vector<std::string>* names = nullptr;
    for (size_t i = 0; i < c.Steps.size(); ++i) {
      const TStep& step = c.Steps[i];
      SCOPED_TRACE(testing::Message() << "step " << i + 1);
      if (step.Rects) rects = step.Rects, names = step.Names;
      const auto setMonitors = [&] {
        t->Window.MonitorRects = *rects;
        t->Window.MonitorNames = *names;
      };
      switch (step.Kind) {
        case Start:
          t.emplace(&settings, nullptr, 1);
          setMonitors();
          t->Create();
          break;
        case Change:
          setMonitors();
          t->Controller.DisplayChanged();
          break;
        case Drag:
          t->Window.Place = step.To;
          t->Controller.DragEnded();
          break;
        case Click: t->Controller.DragEnded(); break;
        case ManagerMove:
          if (step.Rects) setMonitors();
          t->Window.Place = step.To;
          t->Controller.WindowMoved();
          break;
        case Close: t->Controller.WindowClosing(); break;
      }
      EXPECT_TRUE(t->Window.Errors.empty()) << t->Window.Errors.front();
      EXPECT_EQ(t->Window.Place, step.Place);
      EXPECT_EQ(std::get<int32_t>(settings.Values[kPosLeft]), step.Stored.X);
      EXPECT_EQ(std::get<int32_t>(settings.Values[kPosTop]), step.Stored.Y);
    }
    if (c.Places) {
      EXPECT_EQ(settings.Values.contains(kMonitorPlaces) ? std::get<std::string>(settings.Values[kMonitorPlaces]) : "",
                c.Places);
    }
  }
}

TEST(ClockController, ThePlaceIsStoredWhenADragEndsTheWindowManagerMovesItTheSessionEndsAndTheClockGoes) {
  for (auto event : {&TClockController::DragEnded, &TClockController::WindowMoved, &TClockController::SessionEnding,
                     &TClockController::WindowClosing}) {
    TClockUnderTest t;
    t.Create();
    t.Window.Place = {123, 45};
    (t.Controller.*event)();
    EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kPosLeft]), 123);
    EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kPosTop]), 45);
  }
}

TEST(ClockController, ANewDesktopOrWindowGetsTheChosenPlacementAgainWithoutStoringIt) {
  struct TCase {
    bool StayOnTop, OnDesktop;
    std::vector<std::string> Calls;
  } cases[] = {{false, true, {"SetOnDesktop(true)"}}, {true, false, {"SetStayOnTop(true)"}}, {false, false, {}}};
  for (const auto& c : cases) {
    TClockUnderTest t;
    t.Settings.Values = {{kStayOnTop, c.StayOnTop}, {kOnDesktop, c.OnDesktop}};
    t.Create();
    t.Controller.WindowShowing();
    t.Window.Log.clear();
    t.Settings.Written.clear();
    t.Controller.DesktopRestarted();
    EXPECT_EQ(t.Window.Log, c.Calls);
    const int pushes = t.Clock.Frame().PushCount();
    t.Controller.WindowRestored();
    EXPECT_EQ(t.Clock.Frame().PushCount(), pushes + 1) << "the new window gets its frame";
    EXPECT_EQ(t.Window.Log.size(), 2 * c.Calls.size());
    EXPECT_TRUE(t.Settings.Written.empty());
  }
}

TEST(ClockController, AnotherStartBringsTheClockIntoView) {
  TClockUnderTest t;
  t.Settings.Values = {{kOnDesktop, 0}};
  t.Create();
  t.Controller.WindowShowing();
  t.Window.Place = {5000, 5000};
  t.Window.Log.clear();
  t.Controller.BringIntoView();
  EXPECT_EQ(t.Window.Place, (TPoint{1280 - 196, 0})) << "within reach";
  EXPECT_EQ(t.Window.Log, std::vector<std::string>{"Raise"});
  EXPECT_FALSE(t.Window.Timers.contains(TClockTimer::View));

  // On the desktop, it comes above the windows for a while, then goes back.
  t.Item("OnDesktop1").Click();
  t.Window.Log.clear();
  t.Controller.BringIntoView();
  EXPECT_EQ(t.Window.Log, (std::vector<std::string>{"SetOnDesktop(false)", "Raise"}));
  EXPECT_EQ(t.Window.Timers.at(TClockTimer::View), kViewMilliseconds);
  EXPECT_TRUE(t.Item("OnDesktop1").Checked()) << "the choice is not changed";
  t.Window.Log.clear();
  t.Controller.EndView();
  EXPECT_EQ(t.Window.Log, std::vector<std::string>{"SetOnDesktop(true)"});
  EXPECT_FALSE(t.Window.Timers.contains(TClockTimer::View)) << "once";
}

TEST(ClockController, AScaleChangeDrawsTheClockAfreshAtItsSide) {
  TClockUnderTest t;
  t.Create();
  struct TCase {
    int Dpi;
    TPoint Place;
    int Side;
  } cases[] = {{192, {300, 120}, 392}, {144, {310, 130}, 294}, {120, {0, 0}, 245}, {96, {320, 140}, 196}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Dpi);
    t.Controller.ScaleChanged(c.Dpi, c.Place);
    EXPECT_EQ(t.Clock.Dpi(), c.Dpi);
    EXPECT_EQ(t.Window.Place, c.Place);
    EXPECT_EQ(t.Window.Log.back(), "Resize " + std::to_string(c.Side));
    EXPECT_EQ(t.Clock.Frame().Size(), (TSize{c.Side, c.Side}));
    EXPECT_TRUE(FrameIsFresh(t.Clock, c.Dpi));
  }
}

// A clock started at a display scale is drawn at it from its first frame, and a stored place on a
// monitor of another scale gives that one's.
TEST(ClockController, TheStartIsAtTheScaleOfTheDisplayAndOfThePlace) {
  TClockUnderTest t(144);
  t.Create();
  EXPECT_EQ(t.Clock.Frame().Size(), (TSize{294, 294}));
  EXPECT_EQ(t.Window.Place, (TPoint{1280 - 294, 0}));
  EXPECT_TRUE(FrameIsFresh(t.Clock, 144));

  TClockUnderTest u;
  u.Settings.Values = {{kPosLeft, 40}, {kPosTop, 50}};
  u.Window.DisplayDpi = 192;  // the place lies on a monitor at 200 %
  u.Create();
  EXPECT_EQ(u.Clock.Dpi(), 192);
  EXPECT_EQ(u.Clock.Frame().Size(), (TSize{392, 392}));
  EXPECT_EQ(u.Window.Place, (TPoint{40, 50}));
}

// --- The size, the second hand, the lock of the place, the date -----------------------------------

// Without a stored value each starts as the clock without the option was: at 100 %, with its second
// hand, movable.
TEST(ClockController, SizeSecondHandAndLockStartFromWhatIsStored) {
  struct TCase {
    const char* Name;
    TValues Stored;
    const char* SizeItem;
    int Side;
    TPoint Place;
    bool SecondHand, Movable;
    std::vector<std::string> Errors = {};
  } cases[] = {
      {"nothing stored", {{kPosLeft, 300}, {kPosTop, 200}}, "N1001", 196, {300, 200}, true, true},
      {"150 %", {{kPosLeft, 300}, {kPosTop, 200}, {kSize, 150}}, "N1501", 294, {300, 200}, true, true},
      {"75 %", {{kPosLeft, 300}, {kPosTop, 200}, {kSize, 75}}, "N751", 147, {300, 200}, true, true},
      {"200 % near the corner: the top left corner stays",
       {{kPosLeft, 1200}, {kPosTop, 900}, {kSize, 200}},
       "N2001",
       392,
       {1200, 900},
       true,
       true},
      {"a size that is none of them",
       {{kPosLeft, 300}, {kPosTop, 200}, {kSize, 120}},
       "N1001",
       196,
       {300, 200},
       true,
       true,
       {InvalidValueMessage(kSize)}},
      {"a size of the wrong type",
       {{kPosLeft, 300}, {kPosTop, 200}, {kSize, "150"}},
       "N1001",
       196,
       {300, 200},
       true,
       true,
       {InvalidDataTypeMessage(kSize)}},
      {"no second hand", {{kPosLeft, 300}, {kPosTop, 200}, {kSecondHand, 0}}, "N1001", 196, {300, 200}, false, true},
      {"the place locked",
       {{kPosLeft, 300}, {kPosTop, 200}, {kLockPosition, 1}},
       "N1001",
       196,
       {300, 200},
       true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TClockUnderTest t;
    t.Settings.Values = c.Stored;
    t.Create();
    EXPECT_EQ(t.Window.Errors, c.Errors);
    EXPECT_EQ(t.Checked({"N751", "N1001", "N1251", "N1501", "N2001"}), c.SizeItem);
    EXPECT_EQ(t.Clock.Frame().Size(), (TSize{c.Side, c.Side}));
    EXPECT_EQ(t.Window.Place, c.Place);
    EXPECT_EQ(t.Item("SecondHand1").Checked(), c.SecondHand);
    EXPECT_EQ(t.Clock.SecondHand(), c.SecondHand);
    EXPECT_EQ(t.Item("LockPosition1").Checked(), !c.Movable);
    EXPECT_EQ(t.Window.Movable, c.Movable);
    EXPECT_EQ(t.CheckedTransparency(), "N201") << "the steps before them are done";
    for (const char* name : {kSize, kSecondHand, kLockPosition})
      EXPECT_EQ(t.Settings.Values.contains(name), c.Stored.contains(name)) << name << " is written only when chosen";
  }
}

TEST(ClockController, EachSizeDrawsTheClockAfreshAtItsSideWithItsCornerInPlace) {
  struct TCase {
    const char* Item;
    int DisplayDpi;
    int Side, DrawingDpi;
  } cases[] = {
      {"N751", 96, 147, 72},  {"N1251", 96, 245, 120}, {"N1501", 96, 294, 144},  {"N2001", 96, 392, 192},
      {"N1001", 96, 196, 96}, {"N751", 144, 221, 108}, {"N2001", 144, 588, 288},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Item << " at " << c.DisplayDpi << " dpi");
    TClockUnderTest t(c.DisplayDpi);
    t.Settings.Values = {{kPosLeft, 100}, {kPosTop, 80}};
    t.Create();
    t.Item(c.Item).Click();
    EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kSize]), t.Controller.Options().Size) << "stored at once";
    EXPECT_EQ(t.Clock.Frame().Size(), (TSize{c.Side, c.Side}));
    EXPECT_EQ(t.Window.Place, (TPoint{100, 80}));
    EXPECT_EQ(t.Clock.Dpi(), c.DrawingDpi);
    // The same drawing as a clock at the display scale of that side: drawn afresh, never stretched.
    EXPECT_TRUE(FrameIsFresh(t.Clock, c.DrawingDpi));
  }
}

TEST(ClockController, ASmallerSizeThatLeavesTheClockOutOfReachBringsItBack) {
  TClockUnderTest t;
  t.Settings.Values = {{kPosLeft, -150}, {kPosTop, 0}};  // 46 pixels of it on the monitor
  t.Create();
  ASSERT_EQ(t.Window.Place, (TPoint{-150, 0}));
  t.Item("N751").Click();  // 147 a side: none of it on the monitor any more
  EXPECT_EQ(t.Window.Place, (TPoint{1280 - 147, 0}));
}

// The second hand taken away: drawn at once without it, and the clock wakes on the minute; back,
// every second again.
TEST(ClockController, WithoutTheSecondHandTheClockTicksOnTheMinute) {
  TClockUnderTest t;
  t.Create();
  t.Clock.SetTime({10, 10, 40, 300});
  int pushes = t.Clock.Frame().PushCount();
  t.Item("SecondHand1").Click();
  EXPECT_FALSE(t.Clock.SecondHand());
  EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kSecondHand]), 0);
  EXPECT_EQ(t.Clock.Frame().PushCount(), pushes + 1) << "at once";
  EXPECT_EQ(t.Window.Timers.at(TClockTimer::Tick), NextMinuteInterval(40, 300));
  EXPECT_EQ(NextMinuteInterval(40, 300), 19'000u + NextTickInterval(300));
  t.Clock.SetTime({10, 11, 0, 10});
  t.Controller.Tick();
  EXPECT_EQ(t.Window.Timers.at(TClockTimer::Tick), NextMinuteInterval(0, 10));

  // A change of the drawing shows at once now, as the next frame may be a minute away.
  pushes = t.Clock.Frame().PushCount();
  t.Item("GlassEffect1").Click();
  t.Item("White1").Click();
  EXPECT_EQ(t.Clock.Frame().PushCount(), pushes + 2);

  t.Item("SecondHand1").Click();
  EXPECT_TRUE(t.Clock.SecondHand());
  EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kSecondHand]), 1);
  EXPECT_EQ(t.Window.Timers.at(TClockTimer::Tick), NextTickInterval(10));
  pushes = t.Clock.Frame().PushCount();
  t.Item("GlassEffect1").Click();
  EXPECT_EQ(t.Clock.Frame().PushCount(), pushes) << "with the second hand, the next second's frame shows it";
}

// Without the second hand the frame is the one with it but for the hand's own pixels: they lie
// within two pixels of its axis, from its tail to its tip.
TEST(ClockController, TheFrameWithoutTheSecondHandLacksOnlyIt) {
  TClockUnderTest with, without;
  for (TClockUnderTest* t : {&with, &without}) {
    t->Create();
    t->Clock.SetTime({10, 10, 40, 0});  // the second hand points to eight o'clock, clear of the others
    t->Clock.Frame().SetAlphaBlendValue(255);
  }
  without.Item("SecondHand1").Click();
  with.Clock.Render();
  without.Clock.Render();
  const TFrameTarget& a = *with.Clock.Frame().Dib();
  const TFrameTarget& b = *without.Clock.Frame().Dib();
  ASSERT_EQ(a.Width(), b.Width());
  const double angle = 40 / 60.0 * 2 * std::numbers::pi;  // clockwise from twelve
  const double dx = std::sin(angle), dy = -std::cos(angle), cx = 98, cy = 98;
  int differing = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const size_t i = size_t(y) * size_t(a.Width()) + size_t(x);
      if (const_cast<TFrameTarget&>(a).Bits()[i] == const_cast<TFrameTarget&>(b).Bits()[i]) continue;
      ++differing;
      const double along = (x + 0.5 - cx) * dx + (y + 0.5 - cy) * dy;
      const double across = std::abs((x + 0.5 - cx) * dy - (y + 0.5 - cy) * dx);
      ASSERT_TRUE(along >= -12 && along <= 78 && across <= 2) << "pixel " << x << "," << y << " is no hand's";
    }
  EXPECT_GT(differing, 60) << "the hand is drawn with it";
}

TEST(ClockController, ALockedPlaceIsNoDragHandle) {
  TClockUnderTest t;
  t.Create();
  ASSERT_TRUE(t.Window.Movable);
  t.Item("LockPosition1").Click();
  EXPECT_FALSE(t.Window.Movable);
  EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kLockPosition]), 1);
  t.Item("LockPosition1").Click();
  EXPECT_TRUE(t.Window.Movable);
  EXPECT_EQ(std::get<int32_t>(t.Settings.Values[kLockPosition]), 0);
}

// Click Through reaches the window (the option table's test covers the menu and the store), from
// the menu and from the store at a start; another start's call for the clocks undoes it, stored,
// being the way back to a clock that cannot be clicked.
TEST(ClockController, ClickThroughReachesTheWindowAndAnotherStartUndoesIt) {
  TClockUnderTest t;
  t.Create();
  EXPECT_FALSE(t.Window.ClickThrough);
  t.Item("ClickThrough1").Click();
  EXPECT_TRUE(t.Window.ClickThrough);
  EXPECT_TRUE(t.Window.Movable) << "a drag with the click-back key held still moves it";

  TClockUnderTest stored;
  stored.Settings.Values = {{kClickThrough, 1}};
  stored.Create();
  EXPECT_TRUE(stored.Window.ClickThrough);
  stored.Controller.BringIntoView();
  EXPECT_FALSE(stored.Window.ClickThrough);
  EXPECT_FALSE(stored.Item("ClickThrough1").Checked());
  EXPECT_EQ(std::get<int32_t>(stored.Settings.Values[kClickThrough]), 0);
}

// The date shown on hover is today's from the start on, and a new one after midnight, however
// the clock comes to see it.
TEST(ClockController, TheDateOnHoverFollowsTheDay) {
  TClockUnderTest t;
  t.Create();
  t.Controller.WindowShowing();
  EXPECT_EQ(t.Window.HoverText, "Wednesday, 16 December 2026");
  t.Clock.SetTime({23, 59, 58, 0});
  t.Controller.Tick();
  t.Window.Today = "Thursday, 17 December 2026";
  t.Clock.SetTime({23, 59, 59, 0});
  t.Controller.Tick();
  EXPECT_EQ(t.Window.HoverText, "Wednesday, 16 December 2026") << "the same day";
  t.Clock.SetTime({0, 0, 0, 20});
  t.Controller.Tick();
  EXPECT_EQ(t.Window.HoverText, "Thursday, 17 December 2026") << "after midnight";
  t.Window.Today = "Monday, 1 February 2027";  // the clock set forward
  t.Controller.TimeChanged();
  EXPECT_EQ(t.Window.HoverText, "Monday, 1 February 2027");

  // Locked at 8:00 and unlocked at 9:00 the next day: no tick saw midnight.
  t.Clock.SetTime({8, 0, 0, 0});
  t.Controller.Tick();
  t.Controller.SetConcealed(TConcealment::Locked, true);
  t.Window.Today = "Tuesday, 2 February 2027";
  t.Clock.SetTime({9, 0, 0, 0});
  t.Controller.SetConcealed(TConcealment::Locked, false);
  EXPECT_EQ(t.Window.HoverText, "Tuesday, 2 February 2027") << "seen again on a new day";
}

}  // namespace
