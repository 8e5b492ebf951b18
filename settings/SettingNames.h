#pragma once
// The names of the clock's stored values, the same in the Windows registry and in the settings
// file on Linux, and the names of the keys or groups that hold each clock's values. What each
// holds: the README's "Settings" section.
#include <optional>
#include <string>
#include <string_view>

inline constexpr char kPosLeft[] = "PosLeft";
inline constexpr char kPosTop[] = "PosTop";
inline constexpr char kGlass[] = "Glass";
inline constexpr char kStayOnTop[] = "StayOnTop";
inline constexpr char kOnDesktop[] = "OnDesktop";
inline constexpr char kHandColor[] = "HandColor";
inline constexpr char kTransparency[] = "Transparency";
inline constexpr char kSize[] = "Size";
inline constexpr char kSecondHand[] = "SecondHand";
inline constexpr char kLockPosition[] = "LockPosition";
inline constexpr char kClickThrough[] = "ClickThrough";
inline constexpr char kHideForFullScreen[] = "HideForFullScreen";
inline constexpr char kTimeZone[] = "TimeZone";
// The clock's places per monitor layout (app/core/MonitorPlaces.h), beside PosLeft and PosTop.
inline constexpr char kMonitorPlaces[] = "MonitorPlaces";

// The key (Windows) or group (Linux) that holds clock `number`'s values: "Settings" for the first
// clock, "Clock<number>" for a further one ("Clock2", "Clock3", ...).
std::string ClockStoreName(int number);
// The number of the further clock whose values a key or group of that name holds: 2 and above for
// "Clock<number>" (decimal digits without a leading zero); nullopt for any other name, the first
// clock's "Settings" among them.
std::optional<int> ClockNumberOf(std::string_view name);
