#pragma once
// What the clock's options stand for and the rules its window follows, the same on every
// platform: the hand colours and transparency levels with their stored codes and menu items, the
// intro's steps, when the next tick is due, and where a clock out of reach goes.
#include <cstdint>
#include <optional>
#include <span>

#include "forms/Components.h"
#include "forms/MenuItem.h"
#include "gfx/Color32.h"
#include "gfx/Geometry.h"

// A row of a radio group: its menu item (by component name), what it stands for, its stored code.
struct TOptionRow {
  const char* Item;
  uint32_t Value;
  int32_t Code;
};

// Hand colours; a stored code of none of them gives black.
inline constexpr TOptionRow kHandColors[] = {
    {"Black1", 0xFF000000, 0}, {"Gray1", 0xFF7F7F7F, 1}, {"White1", 0xFFFFFFFF, 2},
    {"Green1", 0xFF00FF00, 3}, {"Blue1", 0xFF0000FF, 4},
};

// Whole-window alpha by transparency level (the caption names how much of the desktop shows
// through); a stored code of none of them gives "0 %".
inline constexpr TOptionRow kTransparencies[] = {
    {"N01", 255, 0}, {"N201", 203, 1}, {"N401", 153, 2}, {"N601", 102, 3}, {"N801", 51, 4},
};

// The clock's size in percent, which is also its stored code; a stored code of none of them is
// refused.
inline constexpr TOptionRow kSizes[] = {
    {"N751", 75, 75}, {"N1001", 100, 100}, {"N1251", 125, 125}, {"N1501", 150, 150}, {"N2001", 200, 200},
};

// The row's menu item among root's components; a form without it raises EReadError.
TMenuItem& RowItem(TComponent& root, const TOptionRow& row);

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
// Where the clock goes on a first start, and when out of reach: the primary monitor's top right.
TPoint TopRightPlace(const TRect& primaryMonitor, TSize window);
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
