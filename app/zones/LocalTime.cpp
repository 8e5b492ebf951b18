#include "app/zones/LocalTime.h"

#include <chrono>

TInstant SystemNow() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // Whole seconds rounded down, so that the milliseconds are those of the second (also before 1970).
  const int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  return {seconds, int(ms - seconds * 1000)};
}
