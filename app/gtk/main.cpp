// lumidal on Linux: the clock as a GTK 3 program. In a Wayland session whose compositor offers
// layer-shell (sway and the other wlroots compositors, KWin) it is a surface of the compositor's
// layers; elsewhere an X11 window (through XWayland under the other Wayland compositors, where a
// toplevel of Wayland's own could not place itself).
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/gtk/DesktopSettings.h"
#include "app/gtk/GtkClocks.h"
#include "app/gtk/LayerSurface.h"
#include "app/gtk/SessionClaim.h"
#include "app/gtk/WaylandProbe.h"
#include "assets/Form1Stream.h"

namespace {

// Finds the program's own absolute path, for the autostart entry.
std::string ProgramPath(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) return std::string(path, size_t(n));
  char* real = realpath(argv0, nullptr);
  std::string result = real ? real : argv0;
  free(real);
  return result;
}

// A layer-shell surface where the session is Wayland's and its compositor offers one, unless
// GDK_BACKEND asks for X11.
bool WantsLayerShell() {
  const char* backend = g_getenv("GDK_BACKEND");
  if (backend != nullptr && g_strcmp0(backend, "wayland") != 0) return false;
  return g_getenv("WAYLAND_DISPLAY") != nullptr && CompositorOffersLayerShell();
}

}  // namespace

int main(int argc, char** argv) {
  const bool layerShell = WantsLayerShell();
  gdk_set_allowed_backends(layerShell ? "wayland" : "x11");
  g_set_prgname("lumidal");
  g_set_application_name(kProductTitle);
  // The clock never draws with OpenGL: without it GTK does not map a GL driver (Mesa's software one
  // with its LLVM is 50 MB) to choose visuals. The setting is read as GTK starts, and then put
  // back as it was, so that a browser the clock opens inherits the user's own.
  const char* userGl = g_getenv("GDK_GL");
  const std::string savedGl = userGl ? userGl : "";
  g_setenv("GDK_GL", "disable", TRUE);
  const bool opened = gtk_init_check(&argc, &argv);
  if (userGl)
    g_setenv("GDK_GL", savedGl.c_str(), TRUE);
  else
    g_unsetenv("GDK_GL");
  if (!opened) {
    if (layerShell)
      std::fprintf(stderr, "lumidal: cannot open the Wayland display (WAYLAND_DISPLAY=%s)\n",
                   g_getenv("WAYLAND_DISPLAY") ?: "");
    else
      std::fprintf(stderr, "lumidal: cannot open the X display (DISPLAY=%s)\n", g_getenv("DISPLAY") ?: "");
    return 1;
  }
  GdkDisplay* display = gdk_display_get_default();
  // On X11 the desktop's scale is the XSETTINGS manager's, and the clock draws itself at it in
  // device pixels: the window is kept at GDK's scale 1, so that GTK does not stretch its frame. On
  // Wayland it is the monitor's, which GTK applies to the window's units.
  std::optional<TDesktopSettings> desktop;
  TDisplayScale scale;
  if (layerShell) {
    if (!TLayerSurface::Supported()) {
      std::fprintf(stderr, "lumidal: the Wayland compositor offers no layer-shell\n");
      return 1;
    }
    GdkMonitor* monitor = gdk_display_get_monitor(display, 0);
    scale.WindowScale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  } else {
    desktop.emplace(display);
    KeepWindowScaleAtOne(display);
    scale = desktop->Scale();
  }

  try {
    std::unique_ptr<TSessionClaim> claim;
    if (layerShell)
      claim = std::make_unique<TSocketClaim>();
    else
      claim = std::make_unique<TX11Claim>();
    // Another clock runs, and has answered that it is in view.
    if (!claim->First()) return 0;
    TGtkClocks clocks(Form1Stream(), TSettingsFile::DefaultPath(), TAutostartFile::DefaultPath(), ProgramPath(argv[0]),
                      scale, layerShell ? TGtkClock::TSurfaceKind::LayerShell : TGtkClock::TSurfaceKind::X11);
    claim->OnShowRequest = [&clocks] { clocks.BringIntoView(); };
    // The desktop's scale changed while the clocks run: they are drawn afresh at the new one.
    if (desktop) desktop->OnChange = [&] { clocks.SetDisplayScale(desktop->Scale()); };
    // The session's end: the places are stored as on "Close".
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
      g_unix_signal_add(
          signal,
          [](gpointer data) -> gboolean {
            static_cast<TGtkClocks*>(data)->EndSession();
            return G_SOURCE_CONTINUE;
          },
          &clocks);
    clocks.Start();
    gtk_main();
    if (desktop) desktop->OnChange = nullptr;
    claim->OnShowRequest = nullptr;
    clocks.Stop();
  } catch (const std::exception& error) {
    // Without its window there is no clock: say why and end.
    TGtkClock::ShowFatalError(error.what());
    return 1;
  }
  return 0;
}
