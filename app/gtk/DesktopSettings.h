#pragma once
// Reads the desktop's display scale as X11 holds it (app/gtk/DesktopScale.h): GDK_SCALE, the
// settings of the screen's XSETTINGS manager and the Xft.dpi resource, afresh on each Scale(); calls
// OnChange whenever the manager's settings change or another manager takes over (desktops such as
// GNOME and Xfce change the scale through it while programs run).
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/gtk/DesktopScale.h"

// Has GTK draw every window of the display at scale 1, whatever the desktop's scale: the clock
// draws itself at the scale, in device pixels.
void KeepWindowScaleAtOne(GdkDisplay* display);

class TDesktopSettings {
 public:
  explicit TDesktopSettings(GdkDisplay* display);
  ~TDesktopSettings();
  TDesktopSettings(const TDesktopSettings&) = delete;
  TDesktopSettings& operator=(const TDesktopSettings&) = delete;

  TDisplayScale Scale();
  std::function<void()> OnChange;

 private:
  static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent* event, gpointer data);
  std::map<std::string, int32_t> ManagerSettings();
  std::optional<double> ResourceDpiNow();

  // Xlib's types are kept out of this header, whose users see GTK's names only: an Atom and a
  // Window are XIDs, unsigned long.
  GdkDisplay* FGdkDisplay;
  struct _XDisplay* FDisplay;
  unsigned long FSelection, FSettings, FManager;
  unsigned long FOwner = 0;
};
