/*
 * Maps clock numbers to store names and back. For 2 and above the two functions are inverses, so
 * both must change together.
 */
#include "settings/SettingNames.h"

#include <cassert>
#include <charconv>

namespace {

constexpr std::string_view kFirstClockName = "Settings";
constexpr std::string_view kFurtherClockPrefix = "Clock";

}  // namespace

std::string ClockStoreName(int number) {
  // Checked only in builds without NDEBUG; callers must pass 1 or more.
  assert(number >= 1);
  if (number == 1) return std::string(kFirstClockName);
  return std::string(kFurtherClockPrefix) + std::to_string(number);
}

std::optional<int> ClockNumberOf(std::string_view name) {
  if (!name.starts_with(kFurtherClockPrefix)) return std::nullopt;
  const std::string_view digits = name.substr(kFurtherClockPrefix.size());
  // Digits alone: from_chars would take a sign, and a leading zero would give one clock two names.
  if (digits.empty() || digits.front() == '0') return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  int number = 0;
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // "Clock1" is refused because the first clock has its own name, and "Clock99999999999" because
  // it overflows int.
  if (error != std::errc() || stop != digits.data() + digits.size() || number < 2) return std::nullopt;
  return number;
}
