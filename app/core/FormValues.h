#pragma once
// The clock window's design-time values that the form framework would apply, for a shell without
// it (the native clock): its timers' and its place.
#include <string_view>

#include "forms/FormStream.h"
#include "gfx/Geometry.h"

// A timer's design-time values: it counts from the start while Enabled, every Interval ms.
struct TTimerValues {
  unsigned Interval = 1000;
  bool Enabled = true;
};
// The values of the form's timer of that name; the framework's defaults where the form stores none.
// A form without the timer raises EReadError.
TTimerValues FormTimer(const TFormObject& form, std::string_view name);
TPoint FormPlace(const TFormObject& form);
