#pragma once
// A time zone by its IANA name ("Asia/Tokyo"): it turns an instant into the zone's wall time,
// daylight saving time included, by the system's own rules: on Linux the time zone database
// (/usr/share/zoneinfo) through cctz; on Windows the registry's zones, which Windows updates year by
// year, reached through ZoneTable.h's CLDR mapping.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct TWallTime {
  int Year = 1970, Month = 1, Day = 1;  // Month 1..12, Day 1..31
  int Weekday = 4;                      // 0 Sunday .. 6 Saturday
  int Hour = 0, Minute = 0, Second = 0;
  bool operator==(const TWallTime&) const = default;
};

class TTimeZone {
 public:
  TTimeZone();
  ~TTimeZone();
  TTimeZone(TTimeZone&&) noexcept;
  TTimeZone& operator=(TTimeZone&&) noexcept;

  // Takes the rules of the zone the IANA name names. False, and the zone as it was, where the name
  // is not one of the zones offered (ZoneTable) or the system has no rules for it.
  bool Load(std::string_view iana);
  // The IANA name of the rules held; "" before a Load succeeds.
  const std::string& Name() const { return FName; }
  bool Loaded() const { return FRules != nullptr; }

  // `unixSeconds` since 1970-01-01 00:00 UTC. Requires Loaded().
  TWallTime WallTime(int64_t unixSeconds) const;

 private:
  struct TRules;  // the platform's
  std::unique_ptr<TRules> FRules;
  std::string FName;
};
