#pragma once
// The time zones the clock offers, one vocabulary on every platform: each by its IANA name
// ("Asia/Tokyo"), which is also how a clock's zone is stored, with the Windows zone that the
// Unicode CLDR maps it to ("Tokyo Standard Time"). zonegen writes the table at build time from the
// time zone database's zones by country and ICU's copy of the CLDR mapping, sorted by IANA name
// for FindZone's binary search.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

struct TZoneEntry {
  const char* Iana;
  const char* Windows;
};

extern const TZoneEntry kZoneTable[];
extern const size_t kZoneTableSize;

inline std::span<const TZoneEntry> ZoneTable() { return {kZoneTable, kZoneTableSize}; }

// The entry of the IANA name, or nullptr where the table has none.
const TZoneEntry* FindZone(std::string_view iana);

// The name a menu shows for a zone: the IANA name's last part with underscores as spaces
// ("America/Argentina/Buenos_Aires" gives "Buenos Aires").
std::string ZoneCity(std::string_view iana);
// The region, the IANA name's first part ("America"), or "" for a name of one part ("UTC").
std::string_view ZoneRegion(std::string_view iana);
