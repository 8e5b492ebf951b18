#pragma once
// The names of the clock's stored values, the same in the Windows registry and in the settings
// file on Linux. What each holds: the README's "Settings" section.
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
inline constexpr char kHideForFullScreen[] = "HideForFullScreen";
inline constexpr char kTimeZone[] = "TimeZone";
