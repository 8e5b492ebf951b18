/*
 * Turns a clock's position into an offset from its monitor, filed under the set of monitors
 * present, and back again. WithPlace files the current position at the front of the list and
 * StoredPlace looks one up for the monitors now present. FormatLayoutPlaces and ParseLayoutPlaces
 * carry the list to text and back, with identities escaped so that they cannot contain a
 * separator. Layouts are compared as whole vectors, which works only because LayoutOf sorts them
 * and ParsePlace refuses unsorted ones.
 */
#include "app/core/MonitorPlaces.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>

namespace {

// Right and Bottom lie just outside a rectangle, so two that only touch do not meet: one ending at
// 1920 and one starting at 1920 share no pixel.
bool Meets(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The window's corner at `offset` from the monitor's, where it meets the monitor; reckoned in 64 bits,
// as a stored offset may hold any number.
std::optional<TPoint> PlaceOn(const TMonitor& monitor, TPoint offset, TSize window) {
  const int64_t left = int64_t(monitor.Bounds.Left) + offset.X, top = int64_t(monitor.Bounds.Top) + offset.Y;
  const int64_t right = left + window.Width, bottom = top + window.Height;
  // The far edges are checked as well as the corner, so both the narrowing below and a later
  // corner plus size stay within 32 bits.
  if (left < INT32_MIN || top < INT32_MIN || right > INT32_MAX || bottom > INT32_MAX) return std::nullopt;
  const TRect& m = monitor.Bounds;
  if (!(left < m.Right && m.Left < right && top < m.Bottom && m.Top < bottom)) return std::nullopt;
  return TPoint{int32_t(left), int32_t(top)};
}

// The pointer is into the caller's monitors and is good only as long as they are.
const TMonitor* Named(std::span<const TMonitor> monitors, const std::string& identity) {
  const auto found =
      std::find_if(monitors.begin(), monitors.end(), [&](const TMonitor& m) { return m.Identity == identity; });
  return found == monitors.end() ? nullptr : &*found;
}

// The separators ; + = : , and the escape sign % must stay out of this set, as the parser splits
// the text at them before it unescapes anything.
bool Plain(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

std::string Escaped(const std::string& identity) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  // Read as unsigned, so that a byte of 128 or more gives an index of 8 to 15 into kHex and not a
  // negative one. The identity DP-1#2 comes out as DP-1%232.
  for (const unsigned char c : identity) {
    if (Plain(c)) {
      text += char(c);
    } else {
      text += '%';
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
  }
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An identity as Escaped writes it; none for an empty one or a byte Escaped would not leave as it is.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string identity;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // Both digits must be there: a text ending in "%4" is refused, not read past its end.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      identity += char(high * 16 + low);
      i += 2;
    } else if (Plain(static_cast<unsigned char>(text[i]))) {
      identity += text[i];
    } else {
      return std::nullopt;
    }
  }
  if (identity.empty()) return std::nullopt;
  return identity;
}

// The whole text must be one number in the range of 32 bits. from_chars stops at the first
// character it cannot use, so "12x" is refused by comparing where it stopped; a minus sign is
// read, a plus sign or leading space is not.
std::optional<int32_t> Number(std::string_view text) {
  int32_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<TLayoutPlace> ParsePlace(std::string_view text) {
  // Each search starts at the separator found before it, which enforces their order; a search from
  // npos gives npos again, so one missing separator fails the check below.
  const size_t equals = text.find('='), colon = text.find(':', equals), comma = text.find(',', colon);
  if (equals == text.npos || colon == text.npos || comma == text.npos) return std::nullopt;
  TLayoutPlace place;
  for (std::string_view ids = text.substr(0, equals);;) {
    const size_t plus = ids.find('+');
    // Without a further '+', plus is npos and substr takes all that is left. An empty identity, as
    // in "A++B", is refused by Unescaped.
    const std::optional<std::string> identity = Unescaped(ids.substr(0, plus));
    if (!identity) return std::nullopt;
    place.Layout.push_back(*identity);
    if (plus == ids.npos) break;
    ids.remove_prefix(plus + 1);
  }
  // Sorted, each once, as LayoutOf gives a layout: any other order is no layout the clock wrote.
  if (!std::is_sorted(place.Layout.begin(), place.Layout.end()) ||
      std::adjacent_find(place.Layout.begin(), place.Layout.end()) != place.Layout.end())
    return std::nullopt;
  const std::optional<std::string> monitor = Unescaped(text.substr(equals + 1, colon - equals - 1));
  const std::optional<int32_t> x = Number(text.substr(colon + 1, comma - colon - 1));
  const std::optional<int32_t> y = Number(text.substr(comma + 1));
  // The binary search relies on the order checked above. A monitor outside its own layout makes
  // the place invalid.
  if (!monitor || !x || !y || !std::binary_search(place.Layout.begin(), place.Layout.end(), *monitor))
    return std::nullopt;
  place.Monitor = *monitor;
  place.Offset = {*x, *y};
  return place;
}

}  // namespace

std::vector<TMonitor> WithUniqueIdentities(std::vector<TMonitor> monitors) {
  std::map<std::string, int> seen;
  for (TMonitor& monitor : monitors) {
    if (monitor.Identity.empty()) monitor.Identity = "monitor";
    // Counted under the identity before its suffix is added: three monitors called A become A, A#2
    // and A#3, and two unnamed ones become monitor and monitor#2.
    if (const int count = ++seen[monitor.Identity]; count > 1) {
      monitor.Identity += '#';
      monitor.Identity += std::to_string(count);
    }
  }
  return monitors;
}

std::vector<TRect> MonitorRects(std::span<const TMonitor> monitors) {
  std::vector<TRect> rects;
  for (const TMonitor& monitor : monitors) rects.push_back(monitor.Bounds);
  return rects;
}

std::vector<std::string> LayoutOf(std::span<const TMonitor> monitors) {
  std::vector<std::string> layout;
  for (const TMonitor& monitor : monitors) layout.push_back(monitor.Identity);
  std::sort(layout.begin(), layout.end());
  // unique drops only neighbours that are equal, so the sort has to come first.
  layout.erase(std::unique(layout.begin(), layout.end()), layout.end());
  return layout;
}

const TMonitor* MonitorOf(std::span<const TMonitor> monitors, const TRect& window) {
  // Summed in 64 bits, as two large coordinates could overflow. A window from 1900 to 2000 has its
  // centre at 1950, and so lies on a monitor that starts at 1920 although it begins left of it.
  const int64_t x = (int64_t(window.Left) + window.Right) / 2, y = (int64_t(window.Top) + window.Bottom) / 2;
  for (const TMonitor& m : monitors)
    if (m.Bounds.Left <= x && x < m.Bounds.Right && m.Bounds.Top <= y && y < m.Bounds.Bottom) return &m;
  // Reached only when no monitor holds the centre, for instance when the window hangs mostly off
  // the screen.
  for (const TMonitor& m : monitors)
    if (Meets(m.Bounds, window)) return &m;
  return nullptr;
}

std::optional<TPoint> StoredPlace(const TLayoutPlaces& places, std::span<const TMonitor> monitors, TSize window) {
  const std::vector<std::string> layout = LayoutOf(monitors);
  const auto fits = [&](const TLayoutPlace& place) -> std::optional<TPoint> {
    const TMonitor* monitor = Named(monitors, place.Monitor);
    return monitor ? PlaceOn(*monitor, place.Offset, window) : std::nullopt;
  };
  const auto same =
      std::find_if(places.begin(), places.end(), [&](const TLayoutPlace& p) { return p.Layout == layout; });
  // A place for this very layout that no longer fits does not end the search; the other layouts
  // are tried next.
  if (same != places.end())
    if (const auto place = fits(*same)) return place;
  // The list runs from the most recent, so the first that fits is the latest. A place stored for
  // A+B on monitor A can thus serve when A is alone.
  for (const TLayoutPlace& other : places)
    if (other.Layout != layout)
      if (const auto place = fits(other)) return place;
  return std::nullopt;
}

TLayoutPlaces WithPlace(TLayoutPlaces places, std::span<const TMonitor> monitors, const TRect& window) {
  const TMonitor* monitor = MonitorOf(monitors, window);
  if (monitor == nullptr) return places;
  // A window at 2000,50 on a monitor at 1920,0 gets the offset 80,50. The offset is negative where
  // the window reaches over the monitor's left or top edge.
  TLayoutPlace place{
      LayoutOf(monitors), monitor->Identity, {window.Left - monitor->Bounds.Left, window.Top - monitor->Bounds.Top}};
  // Has to run before the insert, which moves the layout out of `place`.
  std::erase_if(places, [&](const TLayoutPlace& p) { return p.Layout == place.Layout; });
  places.insert(places.begin(), std::move(place));
  if (places.size() > kLayoutsKept) places.resize(kLayoutsKept);
  return places;
}

// A clock on B in the layout of A and B, at offset 80,50, is written as A+B=B:80,50.
std::string FormatLayoutPlaces(const TLayoutPlaces& places) {
  std::string text;
  for (const TLayoutPlace& place : places) {
    if (!text.empty()) text += ';';
    for (size_t i = 0; i < place.Layout.size(); ++i) {
      if (i) text += '+';
      text += Escaped(place.Layout[i]);
    }
    text += '=';
    text += Escaped(place.Monitor);
    text += ':';
    text += std::to_string(place.Offset.X);
    text += ',';
    text += std::to_string(place.Offset.Y);
  }
  return text;
}

TLayoutPlaces ParseLayoutPlaces(std::string_view text) {
  TLayoutPlaces places;
  // The limit counts places kept, not pieces read, so a damaged piece does not use up room for a
  // good one. Of two places for one layout the first, more recent one stays.
  while (!text.empty() && places.size() < kLayoutsKept) {
    const size_t semicolon = text.find(';');
    const std::optional<TLayoutPlace> place = ParsePlace(text.substr(0, semicolon));
    if (place &&
        std::none_of(places.begin(), places.end(), [&](const TLayoutPlace& p) { return p.Layout == place->Layout; }))
      places.push_back(*place);
    if (semicolon == text.npos) break;
    text.remove_prefix(semicolon + 1);
  }
  return places;
}
