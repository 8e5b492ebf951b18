// zonegen: the table of the time zones the clock offers, at build time. Every zone of the time zone
// database's list of zones by country (zone.tab: one line per zone a country uses, by its IANA
// name) in the regions the menu lists that the Unicode CLDR maps to a Windows zone (its windowsZones mapping, which ICU
// carries: ucal_getWindowsTimeZoneID), sorted by IANA name, with "UTC" added; written as C++ source for the table that
// app/zones/ZoneTable.h declares.
//
//   zonegen ZONE_TAB OUT.cpp
#include <unicode/ucal.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The Windows zone that the CLDR maps the IANA name to, or "" where it maps none.
std::string WindowsZone(const std::string& iana) {
  std::vector<UChar> id(iana.size() + 1);
  u_charsToUChars(iana.c_str(), id.data(), int32_t(iana.size()) + 1);
  UChar windows[128];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = ucal_getWindowsTimeZoneID(id.data(), int32_t(iana.size()), windows, 128, &status);
  if (U_FAILURE(status) || n <= 0 || n >= 128) return "";
  char out[128];
  u_UCharsToChars(windows, out, n);
  return std::string(out, size_t(n));
}

// The names a table may hold (they are written into C++ strings): letters, digits, spaces and
// "./_-+()".
bool PlainName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '_' ||
           c == '-' || c == '+' || c == ' ' || c == '.' || c == '(' || c == ')';
  });
}

// The regions the menu lists, each a submenu: an IANA name's first part.
bool OfferedRegion(const std::string& iana) {
  static const std::set<std::string> regions = {"Africa",    "America", "Antarctica", "Asia",   "Atlantic",
                                                "Australia", "Europe",  "Indian",     "Pacific"};
  return regions.count(iana.substr(0, iana.find('/'))) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zonegen ZONE_TAB OUT.cpp\n";
    return 2;
  }
  std::ifstream tab(argv[1]);
  if (!tab) {
    std::cerr << "zonegen: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::set<std::pair<std::string, std::string>> zones;
  std::vector<std::string> unmapped;
  std::string line;
  while (std::getline(tab, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string country, place, iana;
    if (!(fields >> country >> place >> iana) || !OfferedRegion(iana)) continue;
    const std::string windows = WindowsZone(iana);
    if (windows.empty() || !PlainName(iana) || !PlainName(windows)) {
      unmapped.push_back(iana);
      continue;
    }
    zones.insert({iana, windows});
  }
  zones.insert({"UTC", WindowsZone("Etc/UTC")});
  if (zones.size() < 100 || zones.count({"UTC", "UTC"}) == 0) {
    std::cerr << "zonegen: only " << zones.size() << " zones mapped from " << argv[1] << "\n";
    return 1;
  }

  std::ostringstream out;
  out << "// Written by zonegen at build time from " << argv[1] << " and ICU " << U_ICU_VERSION
      << "'s CLDR windowsZones mapping.\n"
      << "#include \"app/zones/ZoneTable.h\"\n\n"
      << "const TZoneEntry kZoneTable[] = {\n";
  for (const auto& [iana, windows] : zones) out << "    {\"" << iana << "\", \"" << windows << "\"},\n";
  out << "};\n"
      << "const size_t kZoneTableSize = " << zones.size() << ";\n";
  if (!unmapped.empty()) {
    out << "// Not mapped to a Windows zone, and so not offered:";
    for (const std::string& name : unmapped) out << " " << name;
    out << "\n";
  }
  std::ofstream file(argv[2], std::ios::trunc);
  file << out.str();
  return file ? 0 : 1;
}
