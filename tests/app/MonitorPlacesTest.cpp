// The places per monitor layout: the rule that picks a stored place for the monitors of now, the
// choice stored for a layout, and the stored text, written and read back, damaged values among them.
#include "app/core/MonitorPlaces.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Half of 196 is 98: a window's centre lies that far from its left and top edges, which decides
// its monitor in the tests of WithPlace.
constexpr TSize kClock{196, 196};

// Bounds are left, top, right and bottom, the right and bottom edges lying outside: the last pixel
// of this panel is 1279,799.
const TMonitor kLaptop{"eDP-1", {0, 0, 1280, 800}, true};
// Starts where the laptop's panel ends, so x = 1280 is its first column.
const TMonitor kExternal{"DP-1 edid:1f2e3d4c5b6a7988", {1280, 0, 3200, 1080}, false};
// The same external monitor as the primary one, left of the laptop's panel.
const TMonitor kExternalLeft{"DP-1 edid:1f2e3d4c5b6a7988", {-1920, 0, 0, 1080}, true};

// The caller gives the layout already sorted, as LayoutOf does; "DP-1" comes before "eDP-1"
// because capitals sort before small letters. The offset counts from the monitor's top left
// corner, not the desktop's.
TLayoutPlace Place(std::vector<std::string> layout, std::string monitor, TPoint offset) {
  return {std::move(layout), std::move(monitor), offset};
}

}  // namespace

// A place stored for the present layout goes before the others, whatever its age; after it the
// others count, if their monitor is here and the clock would still show on it.
TEST(MonitorPlaces, AStoredPlaceIsTakenWhereItsMonitorIsHereAndHoldsIt) {
  const TLayoutPlace onLaptopAlone = Place({"eDP-1"}, "eDP-1", {1000, 50});
  // On the external monitor at x = 1280 this offset gives 1280 + 300 = 1580; with the monitor
  // moved to x = -1920 it gives -1620.
  const TLayoutPlace onExternalDocked = Place({"DP-1 edid:1f2e3d4c5b6a7988", "eDP-1"}, kExternal.Identity, {300, 40});
  struct TCase {
    const char* Name;
    // The most recent choice comes first, the order in which WithPlace leaves them.
    TLayoutPlaces Stored;
    std::vector<TMonitor> Monitors;
    // The clock's top left corner in desktop coordinates, or nothing where no stored place can be
    // used.
    std::optional<TPoint> Place;
  } cases[] = {
      {"its layout, its monitor here", {onLaptopAlone}, {kLaptop}, TPoint{1000, 50}},
      {"docked: the docked layout's place on the external monitor",
       {onLaptopAlone, onExternalDocked},
       {kLaptop, kExternal},
       TPoint{1580, 40}},
      {"the external monitor moved left of the laptop: the same offset on it",
       {onExternalDocked},
       {kExternalLeft, kLaptop},
       TPoint{-1620, 40}},
      {"undocked: the laptop's own place, though the docked one is more recent",
       {onExternalDocked, onLaptopAlone},
       {kLaptop},
       TPoint{1000, 50}},
      {"its monitor away, no place stored for the layout of now: none", {onExternalDocked}, {kLaptop}, std::nullopt},
      {"a layout never seen: another layout's place on a monitor that is here",
       {onLaptopAlone},
       {kLaptop, kExternal},
       TPoint{1000, 50}},
      {"its monitor has shrunk from under it: none",
       {Place({"screen"}, "screen", {1500, 200})},
       {{"screen", {0, 0, 1280, 1024}, true}},
       std::nullopt},
      {"grown back: the place again",
       {Place({"screen"}, "screen", {1500, 200})},
       {{"screen", {0, 0, 2560, 1024}, true}},
       TPoint{1500, 200}},
      {"one pixel on its monitor is on it", {Place({"eDP-1"}, "eDP-1", {1279, 799})}, {kLaptop}, TPoint{1279, 799}},
      {"its layout's place out of reach, an older layout's fits: that one",
       {Place({"screen"}, "screen", {1500, 200}), Place({"other", "screen"}, "screen", {100, 100})},
       {{"screen", {0, 0, 1280, 1024}, true}},
       TPoint{100, 100}},
      {"offsets at the limits of a 32-bit number never overflow",
       {Place({"eDP-1"}, "eDP-1", {INT32_MAX, INT32_MAX}),
        Place({"DP-1 edid:1f2e3d4c5b6a7988"}, kExternal.Identity, {INT32_MIN, 0})},
       {kLaptop, kExternal},
       std::nullopt},
      {"nothing stored", {}, {kLaptop}, std::nullopt},
      {"no monitor at all", {onLaptopAlone}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The clock's size enters the sums too: a left edge at INT32_MAX has its right edge 196
    // further, beyond 32 bits, so the case at the limits needs wider arithmetic.
    EXPECT_EQ(StoredPlace(c.Stored, c.Monitors, kClock), c.Place);
  }
}

TEST(MonitorPlaces, AChoiceIsStoredForItsLayoutFirstAndTheLastFourLayoutsAreKept) {
  TLayoutPlaces places;
  const std::vector<TMonitor> docked{kLaptop, kExternal};
  // The centre is at 1600 + 98 = 1698, on the external monitor, and the offset stored is 1600 -
  // 1280 = 320.
  places = WithPlace(places, docked, {1600, 100, 1796, 296});
  EXPECT_EQ(places, (TLayoutPlaces{Place({"DP-1 edid:1f2e3d4c5b6a7988", "eDP-1"}, kExternal.Identity, {320, 100})}))
      << "the monitor that holds the clock's centre, and the place from its corner";
  const std::vector<TMonitor> alone{kLaptop};
  // Another layout's choice goes to the front, so the docked one is second until it is chosen
  // again.
  places = WithPlace(places, alone, {1000, 50, 1196, 246});
  // The left edge is still on the laptop's panel, but the centre, 1200 + 98 = 1298, is past 1280.
  // The offset becomes 1200 - 1280 = -80: negative offsets are valid and must be kept.
  places = WithPlace(places, docked, {1200, 10, 1396, 206});  // the centre on the external monitor
  EXPECT_EQ(places, (TLayoutPlaces{Place({"DP-1 edid:1f2e3d4c5b6a7988", "eDP-1"}, kExternal.Identity, {-80, 10}),
                                   Place({"eDP-1"}, "eDP-1", {1000, 50})}))
      << "the layout's earlier choice replaced, and it first";
  EXPECT_EQ(WithPlace(places, alone, {5000, 5000, 5196, 5196}), places) << "a window on no monitor stores nothing";

  // Five new layouts follow the two already stored. The list ends as e, d, c, b: both earlier
  // layouts and "a" have dropped off the end.
  for (const char* name : {"a", "b", "c", "d", "e"})
    places = WithPlace(places, {{{name, {0, 0, 800, 600}, true}}}, {10, 10, 206, 206});
  // Ends the test on a wrong size, so that front and back are not asked of an empty list.
  ASSERT_EQ(places.size(), kLayoutsKept);
  EXPECT_EQ(places.front().Layout, std::vector<std::string>{"e"});
  EXPECT_EQ(places.back().Layout, std::vector<std::string>{"b"}) << "the oldest dropped";
}

// The first monitor of a name keeps it bare and later ones get #2, #3 in the order given; an empty
// name becomes "monitor". Without this a layout could hold one identity twice, which
// ParseLayoutPlaces refuses.
TEST(MonitorPlaces, IdentitiesAreMadeUniqueAndLayoutsSorted) {
  const std::vector<TMonitor> monitors = WithUniqueIdentities({{"Dell U2415", {0, 0, 10, 10}},
                                                               {"", {10, 0, 20, 10}},
                                                               {"Dell U2415", {20, 0, 30, 10}},
                                                               {"Acer", {30, 0, 40, 10}},
                                                               {"Dell U2415", {40, 0, 50, 10}}});
  std::vector<std::string> names;
  for (const TMonitor& m : monitors) names.push_back(m.Identity);
  EXPECT_EQ(names, (std::vector<std::string>{"Dell U2415", "monitor", "Dell U2415#2", "Acer", "Dell U2415#3"}));
  // Sorting makes the layout independent of the order in which the monitors are listed, so the
  // same set finds its stored place again. The order is by character code, which puts "monitor"
  // after the capitals.
  EXPECT_EQ(LayoutOf(monitors),
            (std::vector<std::string>{"Acer", "Dell U2415", "Dell U2415#2", "Dell U2415#3", "monitor"}));
}

// A place is written as its layout's identities joined by "+", then "=", its monitor, ":" and the
// offset as x,y; ";" separates places. The names here contain these separators, spaces and bytes
// beyond ASCII, and the offsets reach both 32-bit limits.
TEST(MonitorPlaces, TheStoredTextReadsBackAndADamagedPlaceIsSkipped) {
  const TLayoutPlaces places{
      Place({"DP-1 edid:1f2e3d4c5b6a7988", "eDP-1"}, "DP-1 edid:1f2e3d4c5b6a7988", {320, -100}),
      Place({"\\\\?\\DISPLAY#GSM5B08#4&2d5d4cf7&0&UID4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}"},
            "\\\\?\\DISPLAY#GSM5B08#4&2d5d4cf7&0&UID4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}",
            {INT32_MIN, INT32_MAX}),
      Place({"HEADLESS-1 wlroots headless", "Schön;=:,+%"}, "Schön;=:,+%", {0, 0}),
  };
  const std::string text = FormatLayoutPlaces(places);
  // The space is written as %20 and the colon as %3A, so the bare "+", "=" and ":" can only be
  // separators.
  EXPECT_EQ(text.substr(0, 48), "DP-1%20edid%3A1f2e3d4c5b6a7988+eDP-1=DP-1%20edid");
  EXPECT_EQ(ParseLayoutPlaces(text), places);
  EXPECT_EQ(FormatLayoutPlaces({}), "");

  // The valid place that must survive beside damaged ones: a bad entry costs itself alone, not the
  // rest of the text.
  const TLayoutPlace good = Place({"a", "b"}, "b", {1, 2});
  struct TCase {
    const char* Text;
    TLayoutPlaces Read;
  } cases[] = {
      {"", {}},
      {"a+b=b:1,2", {good}},
      {"a+b=b:1,2;;garbage;a=a:3,4", {good, Place({"a"}, "a", {3, 4})}},
      {"b+a=b:1,2", {}},                          // not sorted
      {"a+a=a:1,2", {}},                          // an identity twice
      {"a+b=c:1,2", {}},                          // its monitor not in its layout
      {"a+b=b:1", {}},                            // no y
      {"a+b=b:1,2,3", {}},                        // more than x and y
      {"a+b=b:1,2x", {}},                         // a number and more
      {"a+b=b:+1,2", {}},                         // a sign that is no minus
      {"a+b=b:2147483648,2", {}},                 // beyond 32 bits
      {"a++b=b:1,2", {}},                         // an empty identity
      {"a%2=a%2:1,2", {}},                        // an escape cut short
      {"a%zz=a%zz:1,2", {}},                      // no hex digits
      {"a b=a b:1,2", {}},                        // a byte the writer escapes
      {"a+b=b:1,2;b+a=a:1,1;a+b=a:5,5", {good}},  // the same layout again: the first, most recent, kept
      {"a=a:1,1;b=b:1,1;c=c:1,1;d=d:1,1;e=e:1,1",
       {Place({"a"}, "a", {1, 1}), Place({"b"}, "b", {1, 1}), Place({"c"}, "c", {1, 1}), Place({"d"}, "d", {1, 1})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // Reading keeps to the same limit as storing: of five valid layouts the first four, the most
    // recent, are returned.
    EXPECT_EQ(ParseLayoutPlaces(c.Text), c.Read);
  }
}
