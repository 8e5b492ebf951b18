// The long date made of a locale's date-and-time format: the time of day taken out, the names
// written out, the days not padded; what a locale writes around the date kept.
#include <gtest/gtest.h>

#include "app/gtk/LongDate.h"

namespace {

TEST(LongDate, TheTimeOfDayGoesAndTheNamesAreWrittenOut) {
  struct TCase {
    const char* Locale;
    const char* DateAndTime;  // as the locale's _DATE_FMT holds it
    const char* LongDate;
  } cases[] = {
      {"C", "%a %b %e %H:%M:%S %Z %Y", "%A %B %-e %Y"},
      {"en_US", "%a %b %e %r %Z %Y", "%A %B %-e %Y"},
      {"en_GB", "%a %e %b %H:%M:%S %Z %Y", "%A %-e %B %Y"},
      {"de_DE", "%a %-d. %b %H:%M:%S %Z %Y", "%A %-d. %B %Y"},
      {"fr_FR", "%a %d %b %Y %T %Z", "%A %d %B %Y"},
      {"ja_JP", "%Y年 %b %e日 %A %H:%M:%S %Z", "%Y年 %B %-e日 %A"},
      {"a trailing zone", "%Y-%m-%d %T%z", "%Y-%m-%d"},
  };
  for (const auto& c : cases) EXPECT_EQ(LongDateFormat(c.DateAndTime), c.LongDate) << c.Locale;
}

}  // namespace
