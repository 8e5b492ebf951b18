/*
 * Reads the display scale's sources from the X server and watches for changes to the manager's
 * settings. Scale() gathers them afresh and, on the way, finds the current settings manager,
 * stores its window in FOwner and asks for that window's events. Filter compares incoming events
 * with FOwner and calls OnChange, but reads nothing itself. So Scale() has to run once before a
 * manager's changes are heard, and again after a new manager takes over.
 */
#include "app/gtk/DesktopSettings.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// A property of the window, of its type, as bytes; empty when it is not there (or the window is
// gone meanwhile).
std::vector<uint8_t> WindowProperty(GdkDisplay* gdkDisplay, Display* display, Window window, Atom property, Atom type) {
  std::vector<uint8_t> bytes;
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  gdk_x11_display_error_trap_push(gdkDisplay);
  // The length counts 32-bit units, so LONG_MAX / 4 asks for the whole property without the byte
  // count overflowing a long.
  const int result = XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, False, type, &actualType, &format,
                                        &count, &after, &data);
  gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
  // count is in items of format bits, so it is a number of bytes only when format is 8.
  if (result == Success && data != nullptr && actualType == type && format == 8) bytes.assign(data, data + count);
  if (data != nullptr) XFree(data);
  return bytes;
}

// Adds events to those this connection hears of the window (GDK's own among them), keeping the rest.
void AddEventMask(GdkDisplay* gdkDisplay, Display* display, Window window, long mask) {
  gdk_x11_display_error_trap_push(gdkDisplay);
  XWindowAttributes attributes{};
  // XSelectInput replaces this connection's whole mask for the window, so the old bits are put
  // back with the new ones.
  if (XGetWindowAttributes(display, window, &attributes) && (attributes.your_event_mask & mask) != mask)
    XSelectInput(display, window, attributes.your_event_mask | mask);
  gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
}

}  // namespace

TDesktopSettings::TDesktopSettings(GdkDisplay* display)
    : FGdkDisplay(display), FDisplay(GDK_DISPLAY_XDISPLAY(display)) {
  // Each screen has its own manager selection: screen 0 gives "_XSETTINGS_S0".
  const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(FDisplay));
  FSelection = XInternAtom(FDisplay, selection.c_str(), False);
  FSettings = XInternAtom(FDisplay, "_XSETTINGS_SETTINGS", False);
  FManager = XInternAtom(FDisplay, "MANAGER", False);
  // A new manager announces itself on the root window to clients that watch its structure.
  AddEventMask(FGdkDisplay, FDisplay, DefaultRootWindow(FDisplay), StructureNotifyMask);
  // A null window lets the filter see events of windows GDK did not create, such as the manager's.
  gdk_window_add_filter(nullptr, Filter, this);
}

TDesktopSettings::~TDesktopSettings() { gdk_window_remove_filter(nullptr, Filter, this); }

std::map<std::string, int32_t> TDesktopSettings::ManagerSettings() {
  FOwner = XGetSelectionOwner(FDisplay, FSelection);
  if (FOwner == None) return {};
  // Told of each change of the settings and of the manager's end.
  AddEventMask(FGdkDisplay, FDisplay, FOwner, PropertyChangeMask | StructureNotifyMask);
  const std::vector<uint8_t> bytes = WindowProperty(FGdkDisplay, FDisplay, FOwner, FSettings, FSettings);
  // A property that is absent or does not parse counts as no settings, just like having no
  // manager.
  return ParseXSettings(bytes).value_or(std::map<std::string, int32_t>());
}

std::optional<double> TDesktopSettings::ResourceDpiNow() {
  const std::vector<uint8_t> bytes =
      WindowProperty(FGdkDisplay, FDisplay, DefaultRootWindow(FDisplay), XA_RESOURCE_MANAGER, XA_STRING);
  return ResourceDpi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

TDisplayScale TDesktopSettings::Scale() {
  std::optional<int> gdkScale;
  // "2" gives 2; "0" or text without a leading number gives 0 and leaves gdkScale empty.
  if (const char* value = std::getenv("GDK_SCALE"); value != nullptr && std::atoi(value) >= 1)
    gdkScale = std::atoi(value);
  return DesktopScale(gdkScale, ManagerSettings(), ResourceDpiNow());
}

GdkFilterReturn TDesktopSettings::Filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto self = static_cast<TDesktopSettings*>(data);
  const XEvent* event = static_cast<const XEvent*>(xevent);
  // A MANAGER message carries the selection taken in data.l[1], so managers of other selections
  // are passed over.
  const bool changed =
      (event->type == PropertyNotify && event->xproperty.atom == self->FSettings) ||
      (event->type == ClientMessage && event->xclient.message_type == self->FManager &&
       Atom(event->xclient.data.l[1]) == self->FSelection) ||
      (event->type == DestroyNotify && self->FOwner != None && event->xdestroywindow.window == self->FOwner);
  if (changed && self->OnChange) self->OnChange();
  return GDK_FILTER_CONTINUE;
}

void KeepWindowScaleAtOne(GdkDisplay* display) { gdk_x11_display_set_window_scale(display, 1); }
