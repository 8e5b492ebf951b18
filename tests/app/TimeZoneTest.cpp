// The wall time in other zones by the platform's own rules (natively the time zone database
// through cctz, under Wine Windows' zone rules), against one table of instants around daylight
// saving changes and in zones with half- and quarter-hour offsets; the expected wall times come
// from the zones' published rules for 2026.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/zones/TimeZone.h"
#include "app/zones/ZoneTable.h"

namespace {

struct TInstantCase {
  const char* Zone;
  int64_t Instant;  // seconds since 1970 UTC
  TWallTime Wall;   // year, month, day, weekday (0 Sunday), hour, minute, second
};

// Each change at the last second before it and the first after.
const TInstantCase kInstants[] = {
    // Central Europe: summer time from 01:00 UTC on 29 March, to 01:00 UTC on 25 October.
    {"Europe/Berlin", 1774745999, {2026, 3, 29, 0, 1, 59, 59}},
    {"Europe/Berlin", 1774746000, {2026, 3, 29, 0, 3, 0, 0}},
    {"Europe/Berlin", 1792889999, {2026, 10, 25, 0, 2, 59, 59}},
    {"Europe/Berlin", 1792890000, {2026, 10, 25, 0, 2, 0, 0}},
    // US Eastern: from 2:00 local on 8 March, to 2:00 local on 1 November.
    {"America/New_York", 1772953199, {2026, 3, 8, 0, 1, 59, 59}},
    {"America/New_York", 1772953200, {2026, 3, 8, 0, 3, 0, 0}},
    {"America/New_York", 1793512799, {2026, 11, 1, 0, 1, 59, 59}},
    {"America/New_York", 1793512800, {2026, 11, 1, 0, 1, 0, 0}},
    // Lord Howe Island: +10:30, and half an hour more in summer (to 5 April, from 4 October).
    {"Australia/Lord_Howe", 1775314799, {2026, 4, 5, 0, 1, 59, 59}},
    {"Australia/Lord_Howe", 1775314800, {2026, 4, 5, 0, 1, 30, 0}},
    {"Australia/Lord_Howe", 1791041399, {2026, 10, 4, 0, 1, 59, 59}},
    {"Australia/Lord_Howe", 1791041400, {2026, 10, 4, 0, 2, 30, 0}},
    // Offsets of half and three quarters of an hour, none of summer time.
    {"Asia/Kolkata", 1797476400, {2026, 12, 17, 4, 8, 30, 0}},
    {"Asia/Kathmandu", 1797476400, {2026, 12, 17, 4, 8, 45, 0}},
    // A new year in the zone while the old one lasts in UTC; a zone that gave up summer time.
    {"Asia/Tokyo", 1798729200, {2027, 1, 1, 5, 0, 0, 0}},
    {"America/Sao_Paulo", 1768478400, {2026, 1, 15, 4, 9, 0, 0}},
    {"UTC", 1797476645, {2026, 12, 17, 4, 3, 4, 5}},
};

TEST(TimeZone, WallTimesAroundDaylightSavingChangesAndOddOffsets) {
  for (const TInstantCase& c : kInstants) {
    TTimeZone zone;
    ASSERT_TRUE(zone.Load(c.Zone)) << c.Zone;
    EXPECT_EQ(zone.Name(), c.Zone);
    const TWallTime got = zone.WallTime(c.Instant);
    EXPECT_EQ(got, c.Wall) << c.Zone << " at " << c.Instant << ": got " << got.Year << "-" << got.Month << "-"
                           << got.Day << " (" << got.Weekday << ") " << got.Hour << ":" << got.Minute << ":"
                           << got.Second;
  }
}

TEST(TimeZone, NamesOutsideTheTableAreRefusedAndLeaveTheZoneAsItWas) {
  TTimeZone zone;
  EXPECT_FALSE(zone.Loaded());
  ASSERT_TRUE(zone.Load("Asia/Tokyo"));
  for (const char* name : {"", "Mars/Olympus_Mons", "asia/tokyo", "Asia/Tokyo ", "../../etc/passwd",
                           "/usr/share/zoneinfo/Asia/Tokyo", "Asia", "Etc/GMT+5"}) {
    EXPECT_FALSE(zone.Load(name)) << name;
    EXPECT_EQ(zone.Name(), "Asia/Tokyo");
  }
  EXPECT_EQ(zone.WallTime(1797476400).Hour, 12);  // 03:00 UTC is noon in Tokyo
}

// The table: sorted for its lookup, every entry found by its name, the regions the menu lists and
// nothing else, and the common zones of every region there; every zone it offers has rules here.
TEST(ZoneTable, OffersTheRegionsZonesEachWithRules) {
  const auto table = ZoneTable();
  ASSERT_GT(table.size(), 300u);
  const std::set<std::string> regions = {"Africa",    "America", "Antarctica", "Asia",   "Atlantic",
                                         "Australia", "Europe",  "Indian",     "Pacific"};
  for (size_t i = 0; i < table.size(); ++i) {
    const std::string name = table[i].Iana;
    if (i > 0) EXPECT_LT(std::string(table[i - 1].Iana), name);
    EXPECT_EQ(FindZone(name), &table[i]);
    EXPECT_TRUE(name == "UTC" || regions.count(std::string(ZoneRegion(name)))) << name;
    EXPECT_STRNE(table[i].Windows, "") << name;
    TTimeZone zone;
    EXPECT_TRUE(zone.Load(name)) << name << " (" << table[i].Windows << ")";
  }
  for (const char* name :
       {"Africa/Cairo", "America/Argentina/Buenos_Aires", "Antarctica/Casey", "Asia/Tokyo", "Atlantic/Reykjavik",
        "Australia/Sydney", "Europe/London", "Indian/Maldives", "Pacific/Auckland", "UTC"})
    EXPECT_NE(FindZone(name), nullptr) << name;
  EXPECT_STREQ(FindZone("Asia/Tokyo")->Windows, "Tokyo Standard Time");
  EXPECT_STREQ(FindZone("Europe/Berlin")->Windows, "W. Europe Standard Time");
  EXPECT_EQ(FindZone("Asia/Calcutta"), nullptr);  // an old name: the table holds the current one
}

TEST(ZoneTable, CitiesAndRegionsAsTheMenuShowsThem) {
  struct TCase {
    const char *Name, *City, *Region;
  };
  for (const TCase& c :
       {TCase{"America/Argentina/Buenos_Aires", "Buenos Aires", "America"}, TCase{"Asia/Tokyo", "Tokyo", "Asia"},
        TCase{"America/Port-au-Prince", "Port-au-Prince", "America"}, TCase{"UTC", "UTC", ""}}) {
    EXPECT_EQ(ZoneCity(c.Name), c.City);
    EXPECT_EQ(ZoneRegion(c.Name), c.Region);
  }
}

}  // namespace
