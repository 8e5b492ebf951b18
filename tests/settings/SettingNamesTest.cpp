// The names of the clocks' keys and groups: each number has one name, and only the names a
// further clock's number gives are read back as one.
#include "settings/SettingNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace {

TEST(ClockNames, OnlyAFurtherClocksOwnNameGivesItsNumber) {
  const struct {
    const char* Name;
    std::optional<int> Number;
  } cases[] = {
      {"Clock2", 2},
      {"Clock12", 12},
      {"Clock99", 99},
      {"Clock2147483647", INT_MAX},
      {"Clock2147483648", std::nullopt},  // beyond int
      {"Clock99999999999999999999", std::nullopt},
      {"Clock1", std::nullopt},  // the first clock's values are under "Settings"
      {"Clock0", std::nullopt},
      {"Clock01", std::nullopt},  // a leading zero: Clock1's or Clock01's name would both be clock 1's
      {"Clock02", std::nullopt},
      {"Clock", std::nullopt},
      {"Clock2x", std::nullopt},
      {"Clock-2", std::nullopt},
      {"Clock+2", std::nullopt},
      {"Clock 2", std::nullopt},
      {" Clock2", std::nullopt},
      {"Clock\xC2\xB2", std::nullopt},  // a superscript two is no digit
      {"Settings", std::nullopt},
      {"clock2", std::nullopt},  // the file's groups are named exactly; the registry store folds case itself
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ClockNumberOf(c.Name), c.Number) << '"' << c.Name << '"';
}

TEST(ClockNames, EachClockHasOneNameThatReadsBackAsItsNumber) {
  const struct {
    int Number;
    const char* Name;
  } cases[] = {{1, "Settings"}, {2, "Clock2"},   {3, "Clock3"},
               {10, "Clock10"}, {99, "Clock99"}, {INT_MAX, "Clock2147483647"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ClockStoreName(c.Number), c.Name);
    EXPECT_EQ(ClockNumberOf(ClockStoreName(c.Number)), c.Number == 1 ? std::nullopt : std::optional<int>(c.Number))
        << c.Name;
  }
}

}  // namespace
