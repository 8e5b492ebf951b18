#pragma once
// The display scale of an X11 desktop, read as GTK reads it: the desktop's integer window scale
// (GDK_SCALE, or the XSETTINGS manager's Gdk/WindowScalingFactor) times the resolution fonts are
// set for, over 96. With a scaling factor from the manager, that resolution is its
// Gdk/UnscaledDPI where it gives one (GNOME gives both: factor 2, unscaled 96, Xft/DPI 192);
// otherwise Xft/DPI of the manager, else the Xft.dpi resource, else 96.
//
// XSETTINGS (the freedesktop protocol): the manager of a screen owns the selection
// _XSETTINGS_S<screen> and keeps its settings in the property _XSETTINGS_SETTINGS of the owner
// window, which it replaces whenever a setting changes. Portable: the shell fetches the property.
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gfx/DisplayScale.h"

// The integer settings of a _XSETTINGS_SETTINGS property, by name; strings and colours are passed
// over. nullopt when the data does not follow the format (the manager is then taken as absent).
std::optional<std::map<std::string, int32_t>> ParseXSettings(std::span<const uint8_t> data);

// The value of Xft.dpi in the text of the X resources (the root window's RESOURCE_MANAGER, as
// xrdb sets it); nullopt when it is not there or is no positive number.
std::optional<double> ResourceDpi(std::string_view resources);

struct TDisplayScale {
  int WindowScale = 1;  // the desktop's integer scale
  double Dpi = 96;      // the resolution fonts are set for, at that scale
  double Scale() const { return WindowScale * Dpi / 96; }
  // The dpi the clock is drawn at: s x 96, whole, within the range the drawing takes.
  int ClockDpi() const { return ClampDpi(int(std::lround(Scale() * kBaseDpi))); }
  bool operator==(const TDisplayScale&) const = default;
};

// The scale from what the desktop says: GDK_SCALE's value when set (a whole number from 1 on),
// the manager's settings, and the Xft.dpi resource.
TDisplayScale DesktopScale(std::optional<int> gdkScale, const std::map<std::string, int32_t>& xsettings,
                           std::optional<double> resourceDpi);
