// lumidal on Linux: the clock as a GTK 3 program on X11 (XWayland under Wayland, where no program
// may place its own window).
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <string>

#include "app/gtk/DesktopSettings.h"
#include "app/gtk/GtkClock.h"
#include "app/gtk/SessionClaim.h"
#include "assets/Form1Stream.h"

namespace {

// The program's own absolute path, for the autostart entry.
std::string ProgramPath(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) return std::string(path, size_t(n));
  char* real = realpath(argv0, nullptr);
  std::string result = real ? real : argv0;
  free(real);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  gdk_set_allowed_backends("x11");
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
    std::fprintf(stderr, "lumidal: cannot open the X display (DISPLAY=%s)\n", g_getenv("DISPLAY") ?: "");
    return 1;
  }
  GdkDisplay* display = gdk_display_get_default();
  TDesktopSettings desktop(display);
  // The clock draws itself at the monitor's scale in device pixels: the window is kept at GDK's
  // scale 1, so that GTK does not stretch its frame.
  KeepWindowScaleAtOne(display);

  try {
    TGtkClock clock(Form1Stream(), TSettingsFile(TSettingsFile::DefaultPath()),
                    TAutostartFile(TAutostartFile::DefaultPath()), ProgramPath(argv[0]), desktop.Scale());
    TSessionClaim claim(clock.Window());
    if (!claim.First()) {
      claim.ShowRunningClock();
      return 0;
    }
    claim.OnShowRequest = [&clock] { clock.BringIntoView(); };
    // The desktop's scale changed while the clock runs: it is drawn afresh at the new one.
    desktop.OnChange = [&] { clock.SetDisplayScale(desktop.Scale()); };
    // The session's end: the position is stored as on "Close".
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
      g_unix_signal_add(
          signal,
          [](gpointer data) -> gboolean {
            static_cast<TGtkClock*>(data)->EndSession();
            return G_SOURCE_CONTINUE;
          },
          &clock);
    clock.Start();
    gtk_main();
    desktop.OnChange = nullptr;
    clock.Stop();
  } catch (const std::exception& error) {
    // Without its window there is no clock: say why and end.
    TGtkClock::ShowErrorBox(error.what());
    return 1;
  }
  return 0;
}
