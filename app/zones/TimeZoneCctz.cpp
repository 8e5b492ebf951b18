// Reads the zone's rules from the time zone database through cctz, which reads the system's
// compiled zone files (TZif, /usr/share/zoneinfo) itself, keeps each zone once loaded and answers
// by table lookup. It reports a name it cannot load rather than throwing, and it leaves the
// process's own zone (TZ, localtime) alone.
#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include <cassert>
#include <chrono>
#include <ctime>

#include "app/zones/LocalTime.h"
#include "app/zones/TimeZone.h"
#include "app/zones/ZoneTable.h"

struct TTimeZone::TRules {
  cctz::time_zone Zone;
};

TTimeZone::TTimeZone() = default;
TTimeZone::~TTimeZone() = default;
TTimeZone::TTimeZone(TTimeZone&&) noexcept = default;
TTimeZone& TTimeZone::operator=(TTimeZone&&) noexcept = default;

bool TTimeZone::Load(std::string_view iana) {
  // The zones offered on every platform, and only those: a stored name is a key of the table, never
  // a path of its own.
  if (!FindZone(iana)) return false;
  cctz::time_zone zone;
  if (!cctz::load_time_zone(std::string(iana), &zone)) return false;
  FRules = std::make_unique<TRules>(TRules{zone});
  FName = iana;
  return true;
}

TWallTime TTimeZone::WallTime(int64_t unixSeconds) const {
  assert(FRules);
  const auto instant =
      std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>(std::chrono::seconds(unixSeconds));
  const cctz::civil_second wall = cctz::convert(instant, FRules->Zone);
  TWallTime t;
  t.Year = int(wall.year());
  t.Month = wall.month();
  t.Day = wall.day();
  t.Weekday = (int(cctz::get_weekday(cctz::civil_day(wall))) + 1) % 7;  // cctz counts from Monday
  t.Hour = wall.hour();
  t.Minute = wall.minute();
  t.Second = wall.second();
  return t;
}

TTimeOfDay SystemLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The system's time zone may have changed since the last tick (travel, an automatic zone, the
  // user's own change): tzset reads /etc/localtime again when that file has changed, which
  // localtime_r alone never does.
  tzset();
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, int(now.tv_nsec / 1000000)};
}
