/*
 * Works out when the clock ticks next, whether a window or a stored place meets a monitor, and
 * where a new clock goes. Right and bottom edges lie outside a rectangle, so two that merely touch
 * do not meet, and clocks can stand flush side by side. The results depend on the arguments alone;
 * nothing is stored or moved here.
 */
#include "app/core/ClockRules.h"

#include <algorithm>
#include <cstdint>

namespace {

bool Meets(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool Holds(const TRect& outer, const TRect& inner) {
  return outer.Left <= inner.Left && inner.Right <= outer.Right && outer.Top <= inner.Top &&
         inner.Bottom <= outer.Bottom;
}

TRect At(TPoint corner, TSize size) { return {corner.X, corner.Y, corner.X + size.Width, corner.Y + size.Height}; }

}  // namespace

unsigned NextTickInterval(int millisecond) { return unsigned(1000 - millisecond + kTickMargin); }

// At second 58, millisecond 250, one whole second and the remaining 750 ms give 1750, plus
// kTickMargin.
unsigned NextMinuteInterval(int second, int millisecond) {
  return unsigned((59 - second) * 1000 + NextTickInterval(millisecond));
}

// With no monitors the answer is true, as none_of holds for an empty list.
bool OutOfReach(const TRect& window, std::span<const TRect> monitors) {
  return std::none_of(monitors.begin(), monitors.end(), [&](const TRect& m) { return Meets(window, m); });
}

bool PlaceOutOfReach(TPoint place, TSize window, std::span<const TRect> monitors) {
  // Summed in 64 bits, since a stored place near INT32_MAX would overflow an int once the size is
  // added.
  const int64_t left = place.X, top = place.Y, right = left + window.Width, bottom = top + window.Height;
  if (right > INT32_MAX || bottom > INT32_MAX) return true;
  return std::none_of(monitors.begin(), monitors.end(), [&](const TRect& m) {
    return left < m.Right && m.Left < right && top < m.Bottom && m.Top < bottom;
  });
}

TPoint TopRightPlace(const TRect& workArea, TSize window) { return {workArea.Right - window.Width, workArea.Top}; }

TPoint PlaceBeside(const TRect& clock, std::span<const TRect> monitors, std::span<const TRect> taken) {
  const TSize size{clock.Width(), clock.Height()};
  const TPoint centre{clock.Left + size.Width / 2, clock.Top + size.Height / 2};
  TRect monitor = clock;  // with no monitor at all, the clock's own place stands for one
  const auto holdsCentre = std::find_if(monitors.begin(), monitors.end(), [&](const TRect& m) {
    return m.Left <= centre.X && centre.X < m.Right && m.Top <= centre.Y && centre.Y < m.Bottom;
  });
  const auto meets = std::find_if(monitors.begin(), monitors.end(), [&](const TRect& m) { return Meets(m, clock); });
  if (holdsCentre != monitors.end())
    monitor = *holdsCentre;
  else if (meets != monitors.end())
    monitor = *meets;
  else if (!monitors.empty())
    monitor = monitors.front();

  // In order of preference: left, right, below, above.
  const TPoint sides[] = {{clock.Left - size.Width, clock.Top},
                          {clock.Right, clock.Top},
                          {clock.Left, clock.Bottom},
                          {clock.Left, clock.Top - size.Height}};
  const auto free = [&](TPoint corner) {
    return std::none_of(taken.begin(), taken.end(), [&](const TRect& t) { return Meets(t, At(corner, size)); });
  };
  for (const TPoint corner : sides)
    if (Holds(monitor, At(corner, size)) && free(corner)) return corner;
  // Staying whole on the monitor matters more than keeping clear of the taken places, so these are
  // ignored now.
  for (const TPoint corner : sides)
    if (Holds(monitor, At(corner, size))) return corner;
  // A clock larger than the monitor keeps its left and top edges on it.
  const auto onto = [](int at, int low, int high) { return std::max(low, std::min(at, high)); };
  // No side fits, so the new clock overlaps this one, shifted by a quarter of its size. A 200 by
  // 200 clock at (50, 40) on a 300 by 300 monitor at the origin gives (0, 90).
  return {onto(clock.Left - size.Width / 4, monitor.Left, monitor.Right - size.Width),
          onto(clock.Top + size.Height / 4, monitor.Top, monitor.Bottom - size.Height)};
}
