#pragma once
// The clock's options, as the store keeps them; the menu's check marks only show them. The initial
// values are the clock window's design-time ones (Form1.lfm): the options that a start which stops
// at a wrong-typed value has not read keep them.
#include <cstdint>
#include <optional>
#include <string>

struct TClockOptions {
  // The window's top left corner as stored (the window port's coordinates: the screen's, or on
  // Windows the desktop icon view's for a clock sunk into it); none before one is stored.
  std::optional<int32_t> Left, Top;
  bool Glass = false;
  // The placement: above the windows, or on the desktop. The menu sets at most one; a store may
  // hold both, which start on the desktop.
  bool StayOnTop = false;
  bool OnDesktop = true;
  int32_t HandColor = 0;     // a code of kHandColors
  int32_t Transparency = 1;  // a code of kTransparencies
  bool SecondHand = true;
  bool LockPosition = false;
  // The pointer goes through the clock to what lies beneath, but while the click-back key is held.
  bool ClickThrough = false;
  int32_t Size = 100;  // a code of kSizes: the size in percent
  // Off the screen, and asleep, while a full-screen window is the active one on its monitor.
  bool HideForFullScreen = false;
  // The zone shown, by its IANA name ("Asia/Tokyo", app/zones/ZoneTable.h); "": the local time.
  std::string TimeZone;
  // Starts at log-on: kept by the autostart entry, not the store, and read from whether one exists.
  bool Autostart = false;

  bool operator==(const TClockOptions&) const = default;
};
