#pragma once
// A clock's place on each monitor layout it was placed on: the monitors present (a layout is the set
// of their identities), the one the clock lies on, and its top left corner from that monitor's. A
// monitor unplugged and plugged in again, or a laptop docked and undocked, brings each clock back to
// where it was in that layout; while its monitor is away the clock shows elsewhere, and that place is
// no choice and is not stored.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/Geometry.h"

// A monitor as the shell sees it. Identity is stable across starts and replugs: on X11 the RandR
// output's name and its EDID's hash, on Wayland the output's name, make and model, on Windows the
// monitor's device path.
struct TMonitor {
  std::string Identity;
  TRect Bounds;
  bool Primary = false;

  bool operator==(const TMonitor&) const = default;
};

// The clock's place in one layout.
struct TLayoutPlace {
  std::vector<std::string> Layout;  // the identities of the layout's monitors, sorted, each once
  std::string Monitor;              // the one of them the clock lies on
  TPoint Offset;                    // the clock's top left corner from that monitor's

  bool operator==(const TLayoutPlace&) const = default;
};

// The places of the last layouts seen, the most recent first; at most kLayoutsKept.
using TLayoutPlaces = std::vector<TLayoutPlace>;
inline constexpr size_t kLayoutsKept = 4;

// The monitors with identities made unique: a second monitor of the same identity (two of one model
// on outputs that give no name) gets "#2" appended, a third "#3", in the shell's order; one the
// shell could name no way is "monitor".
std::vector<TMonitor> WithUniqueIdentities(std::vector<TMonitor> monitors);
std::vector<TRect> MonitorRects(std::span<const TMonitor> monitors);
// The layout of these monitors: their identities, sorted.
std::vector<std::string> LayoutOf(std::span<const TMonitor> monitors);
// The monitor the window lies on: the one that holds its centre, else the first it meets; nullptr
// when it meets none.
const TMonitor* MonitorOf(std::span<const TMonitor> monitors, const TRect& window);

// Where a window of that size goes on these monitors by its stored places: the place stored for this
// layout where it meets its monitor, else the most recent other layout's place whose monitor is here
// and which meets it. None when no stored place fits (the clock's monitor is away, or has shrunk
// from under it): the clock goes to its fallback place, and its stored places stay as they are.
std::optional<TPoint> StoredPlace(const TLayoutPlaces& places, std::span<const TMonitor> monitors, TSize window);
// The places with the window's place on these monitors stored as the choice for their layout, first,
// its layout's earlier place gone, the oldest beyond kLayoutsKept dropped. Unchanged when the window
// meets no monitor.
TLayoutPlaces WithPlace(TLayoutPlaces places, std::span<const TMonitor> monitors, const TRect& window);

// The stored text ("MonitorPlaces"): the places, the most recent first, separated by ";", each
// `<identity>+<identity>...=<identity>:<x>,<y>` (the layout's identities, the clock's monitor, the
// offset), each identity with every byte but A-Z, a-z, 0-9, '.', '_' and '-' written as %XX.
std::string FormatLayoutPlaces(const TLayoutPlaces& places);
// Reads such a text. A place that does not read wholly (a damaged or foreign value) is skipped, as is
// a layout read already; the reading never raises and keeps at most kLayoutsKept.
TLayoutPlaces ParseLayoutPlaces(std::string_view text);
