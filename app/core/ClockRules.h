#pragma once
#include <span>

#include "gfx/Color32.h"
#include "gfx/Geometry.h"

// The intro: the clock fades in, kFadeStep of alpha every kFadeStepSleep ms up to the last step
// below its target, takes the target, then shows the dial text in each of kIntroTextColors for
// kColorStepSleep ms and ends with kFinalTextColor.
inline constexpr TColor kStartTextColor = clRed;
inline constexpr TColor kIntroTextColors[] = {TColor::Bgr(0x6060C0), TColor::Bgr(0x8080FF), TColor::Bgr(0x6060C0),
                                              TColor::Bgr(0x3030A0)};
inline constexpr TColor kFinalTextColor = TColor::Bgr(0x101070);
inline constexpr int kFadeStep = 10;
inline constexpr unsigned kFadeStepSleep = 80;
inline constexpr unsigned kColorStepSleep = 100;

// How long after a second begins its tick is due. A timer fires no earlier than asked and up to
// one period of the system's clock (about 16 ms on Windows) later, so each frame comes within
// about 31 ms.
inline constexpr int kTickMargin = 15;

// The interval from a tick at `millisecond` into its second to the next tick: the start of the
// next second and a margin, so that each second's frame comes just after the second begins.
unsigned NextTickInterval(int millisecond);
// The same for the start of the next minute, from a tick at that second and millisecond: the tick
// of a clock without its second hand.
unsigned NextMinuteInterval(int second, int millisecond);

// A window that meets none of the monitors is out of reach: it, and its menu, could not be seen.
bool OutOfReach(const TRect& window, std::span<const TRect> monitors);
// The same for a window of that size put at `place`, a place read from a store that may hold any
// number: reckoned in 64 bits, so that no such place overflows, and out of reach too where the
// window would reach past the range of a coordinate.
bool PlaceOutOfReach(TPoint place, TSize window, std::span<const TRect> monitors);
// Where the clock goes on a first start, and when out of reach: the top right of the primary
// monitor's work area, so that a panel or taskbar at the top does not cover it.
TPoint TopRightPlace(const TRect& workArea, TSize window);
// Where a new clock of the same size opens beside `clock`, on the monitor that holds the clock's
// centre (or the first it meets): to its left, right, below or above, the first of these that
// lies wholly on that monitor and meets none of the `taken` places (the other clocks), else the
// first that lies on it; where none does, overlapping it a quarter of its side down and to the
// left, moved onto the monitor.
TPoint PlaceBeside(const TRect& clock, std::span<const TRect> monitors, std::span<const TRect> taken);

// The least time between two frames of the time shown afresh for a change of the system's time.
inline constexpr unsigned kCatchUpSpacing = 1000;

// How long a clock sunk into the desktop stays above the windows when another start asks for it.
inline constexpr unsigned kViewMilliseconds = 10000;
