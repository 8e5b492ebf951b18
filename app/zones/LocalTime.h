#pragma once
// Reads the system's time: the local time of day, in the system's own zone as it stands at the
// call, and the present instant.
#include <cstdint>

struct TTimeOfDay {
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// An instant: seconds since 1970-01-01 00:00 UTC, and the milliseconds of that second.
struct TInstant {
  int64_t Seconds = 0;
  int Millisecond = 0;
};

// The local time of day as the system reports it (defined beside the platform's zone rules,
// TimeZoneWin.cpp or TimeZoneCctz.cpp).
TTimeOfDay SystemLocalTime();
// The present instant as the system's clock reports it.
TInstant SystemNow();
