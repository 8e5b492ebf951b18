/*
 * Finds zones by name and cuts city and region from it.
 */
#include "app/zones/ZoneTable.h"

#include <algorithm>

const TZoneEntry* FindZone(std::string_view iana) {
  const auto table = ZoneTable();
  const auto found = std::lower_bound(table.begin(), table.end(), iana, [](const TZoneEntry& e, std::string_view name) {
    return std::string_view(e.Iana) < name;
  });
  // An absent name lands on its successor or the end, hence both checks.
  return found != table.end() && std::string_view(found->Iana) == iana ? &*found : nullptr;
}

std::string ZoneCity(std::string_view iana) {
  // Without a slash, npos + 1 wraps to 0, so "UTC" stays whole.
  std::string city(iana.substr(iana.rfind('/') + 1));
  std::replace(city.begin(), city.end(), '_', ' ');
  return city;
}

std::string_view ZoneRegion(std::string_view iana) {
  const size_t slash = iana.find('/');
  return slash == std::string_view::npos ? std::string_view() : iana.substr(0, slash);
}
