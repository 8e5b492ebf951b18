// Feeds the reader of the stored places per monitor layout (MonitorPlaces, a text any store may
// hold, damaged or written by hand). Any text must read without raising.
//
// Properties held: at most kLayoutsKept places, each layout sorted, each identity once and not
// empty, its monitor one of them, no layout twice; what is read writes a text that reads back the
// same, and the rule picks a place for it on a monitor of each layout without overflowing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/MonitorPlaces.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TLayoutPlaces places = ParseLayoutPlaces(text);
  FUZZ_CHECK(places.size() <= kLayoutsKept);
  for (size_t i = 0; i < places.size(); ++i) {
    const TLayoutPlace& place = places[i];
    FUZZ_CHECK(!place.Layout.empty() && std::is_sorted(place.Layout.begin(), place.Layout.end()));
    FUZZ_CHECK(std::adjacent_find(place.Layout.begin(), place.Layout.end()) == place.Layout.end());
    FUZZ_CHECK(std::none_of(place.Layout.begin(), place.Layout.end(), [](const std::string& s) { return s.empty(); }));
    FUZZ_CHECK(std::binary_search(place.Layout.begin(), place.Layout.end(), place.Monitor));
    for (size_t j = 0; j < i; ++j) FUZZ_CHECK(places[j].Layout != place.Layout);
  }
  FUZZ_CHECK(ParseLayoutPlaces(FormatLayoutPlaces(places)) == places);
  // Each layout's monitors side by side, 1000 pixels each: a place read is taken where it meets its
  // monitor, never past a 32-bit coordinate.
  for (const TLayoutPlace& place : places) {
    std::vector<TMonitor> monitors;
    for (const std::string& identity : place.Layout) {
      const int left = int(monitors.size()) * 1000;
      monitors.push_back({identity, {left, 0, left + 1000, 1000}, monitors.empty()});
    }
    if (const auto at = StoredPlace(places, monitors, {196, 196})) {
      FUZZ_CHECK(std::any_of(monitors.begin(), monitors.end(), [&](const TMonitor& m) {
        return at->X < m.Bounds.Right && m.Bounds.Left < at->X + 196 && at->Y < m.Bounds.Bottom &&
               m.Bounds.Top < at->Y + 196;
      }));
    }
  }
  return 0;
}
