#pragma once
#include <cstdint>

struct TTimeOfDay {
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// An instant: seconds since 1970-01-01 00:00 UTC, and the milliseconds of that second.
struct TInstant {
  int64_t Seconds = 0;
  int Millisecond = 0;
};

// In the system's own zone as it stands at the call (defined beside the platform's zone rules,
// TimeZoneWin.cpp or TimeZoneCctz.cpp).
TTimeOfDay SystemLocalTime();
TInstant SystemNow();
