// Windows' own zone rules: the IANA name's Windows zone (ZoneTable, the CLDR mapping), its rules for
// the year in question (GetTimeZoneInformationForYear, which reads the dynamic daylight saving rules
// that Windows updates, from Vista on), and SystemTimeToTzSpecificLocalTime by those rules.
#include <windows.h>

#include <cassert>
#include <cwchar>

#include "app/zones/LocalTime.h"
#include "app/zones/TimeZone.h"
#include "app/zones/ZoneTable.h"
#include "base/WideText.h"

struct TTimeZone::TRules {
  DYNAMIC_TIME_ZONE_INFORMATION Zone{};
};

TTimeZone::TTimeZone() = default;
TTimeZone::~TTimeZone() = default;
TTimeZone::TTimeZone(TTimeZone&&) noexcept = default;
TTimeZone& TTimeZone::operator=(TTimeZone&&) noexcept = default;

namespace {

constexpr int64_t kUnixEpochAsFileTime = 116444736000000000;  // 1970-01-01 in 100 ns since 1601

SYSTEMTIME UtcSystemTime(int64_t unixSeconds) {
  const uint64_t ticks = uint64_t(unixSeconds * 10000000 + kUnixEpochAsFileTime);
  const FILETIME file{DWORD(ticks), DWORD(ticks >> 32)};
  SYSTEMTIME utc{};
  FileTimeToSystemTime(&file, &utc);
  return utc;
}

// The wall time by the zone's rules for the year; false where Windows has none for it.
bool WallTimeInYear(const DYNAMIC_TIME_ZONE_INFORMATION& zone, USHORT year, const SYSTEMTIME& utc, SYSTEMTIME& local) {
  TIME_ZONE_INFORMATION rules{};
  return GetTimeZoneInformationForYear(year, const_cast<DYNAMIC_TIME_ZONE_INFORMATION*>(&zone), &rules) &&
         SystemTimeToTzSpecificLocalTime(&rules, &utc, &local);
}

}  // namespace

bool TTimeZone::Load(std::string_view iana) {
  const TZoneEntry* entry = FindZone(iana);
  if (!entry) return false;
  auto rules = std::make_unique<TRules>();
  const std::wstring key = Utf8ToWide(entry->Windows);
  if (key.size() >= std::size(rules->Zone.TimeZoneKeyName)) return false;
  wcscpy(rules->Zone.TimeZoneKeyName, key.c_str());
  rules->Zone.DynamicDaylightTimeDisabled = FALSE;
  // A zone this Windows does not have gives no rules.
  const SYSTEMTIME epoch = UtcSystemTime(0);
  SYSTEMTIME probe{};
  if (!WallTimeInYear(rules->Zone, 2000, epoch, probe)) return false;
  FRules = std::move(rules);
  FName = iana;
  return true;
}

TWallTime TTimeZone::WallTime(int64_t unixSeconds) const {
  assert(FRules);
  const SYSTEMTIME utc = UtcSystemTime(unixSeconds);
  SYSTEMTIME local = utc;
  // The rules of the wall time's own year: that of the instant in UTC, unless the zone's offset
  // carries it across the new year.
  if (WallTimeInYear(FRules->Zone, utc.wYear, utc, local) && local.wYear != utc.wYear)
    WallTimeInYear(FRules->Zone, local.wYear, utc, local);
  return {local.wYear, local.wMonth, local.wDay, local.wDayOfWeek, local.wHour, local.wMinute, local.wSecond};
}

TTimeOfDay SystemLocalTime() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}
