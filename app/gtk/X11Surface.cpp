#include "app/gtk/X11Surface.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// How long the window manager has to let a window go before it is mapped again regardless.
constexpr guint kWithdrawMilliseconds = 1000;
// A move by the window manager is taken once no other has followed for this long.
constexpr guint kSettleMilliseconds = 300;

Atom Intern(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The items of a property of 32-bit format and the given type; none when it is not there.
std::vector<unsigned long> Cardinals(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format, &count, &after,
                         &data) == Success &&
      actualType == type && format == 32)
    items.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
  if (data) XFree(data);
  return items;
}

std::string Utf8Property(Display* display, Window window, Atom property) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, Intern(display, "UTF8_STRING"), &actualType,
                         &format, &count, &after, &data) == Success &&
      format == 8 && data)
    text.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return text;
}

GdkWindowTypeHint TypeHint(TWindowType type) {
  switch (type) {
    case TWindowType::Desktop: return GDK_WINDOW_TYPE_HINT_DESKTOP;
    case TWindowType::Dock: return GDK_WINDOW_TYPE_HINT_DOCK;
    case TWindowType::Splash: return GDK_WINDOW_TYPE_HINT_SPLASHSCREEN;
    case TWindowType::Normal: break;
  }
  return GDK_WINDOW_TYPE_HINT_NORMAL;
}

}  // namespace

TX11Surface::TX11Surface(GtkWidget* window)
    : FWindow(window),
      FDisplay(GDK_WINDOW_XDISPLAY(gtk_widget_get_window(window))),
      FXid(GDK_WINDOW_XID(gtk_widget_get_window(window))),
      FPush(FDisplay, FXid, GDK_VISUAL_XVISUAL(gdk_window_get_visual(gtk_widget_get_window(window))),
            gdk_visual_get_depth(gdk_window_get_visual(gtk_widget_get_window(window)))) {
  GdkWindow* root = gdk_screen_get_root_window(gtk_widget_get_screen(FWindow));
  gdk_window_set_events(root, GdkEventMask(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
  gdk_window_add_filter(root, RootFilter, this);
  gdk_window_add_filter(gtk_widget_get_window(FWindow), WindowFilter, this);
  g_signal_connect(FWindow, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<TX11Surface*>(self)->WindowMovedOrSized();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(FWindow, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<TX11Surface*>(self)->WindowMapped();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(FWindow, "unmap-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<TX11Surface*>(self)->FMapSeen = false;
                     return FALSE;
                   }),
                   this);
  FDesktop = ReadDesktop();
  gdk_window_add_filter(nullptr, ActiveFilter, this);
  WatchActiveWindow();
}

TX11Surface::~TX11Surface() {
  for (guint source : {FRemapTimeout, FSettleTimeout})
    if (source != 0) g_source_remove(source);
  g_signal_handlers_disconnect_by_data(FWindow, this);
  gdk_window_remove_filter(nullptr, ActiveFilter, this);
  gdk_window_remove_filter(gtk_widget_get_window(FWindow), WindowFilter, this);
  gdk_window_remove_filter(gdk_screen_get_root_window(gtk_widget_get_screen(FWindow)), RootFilter, this);
}

// --- The frame on the screen --------------------------------------------------------------------

void TX11Surface::Push(TWindowImage& image, const TWindowImage::TUpdate& update) {
  if (!gtk_widget_get_mapped(FWindow)) return;
  FPush.Push(image, update, Composited());
}

void TX11Surface::ShapeAll(const TWindowImage& image) { FPush.ShapeAll(image, Composited()); }

void TX11Surface::SetPassThrough(const TWindowImage& image, bool on) { FPush.SetPassThrough(image, on); }

// Without a compositing manager the clock shows without its translucency, as a solid shape; that
// is said once.
bool TX11Surface::Composited() const {
  const bool composited = gdk_screen_is_composited(gtk_widget_get_screen(FWindow));
  static bool told = false;
  if (!composited && !told) {
    std::fprintf(stderr,
                 "lumidal: no compositing manager runs on this display: the clock shows without its translucency, "
                 "as a solid shape\n");
    told = true;
  }
  return composited;
}

// --- The place ----------------------------------------------------------------------------------

// The place last asked for: a window manager may take its time over a move (Muffin does, over a
// whole drag), and a place it chooses instead replaces it once its moves have settled.
TPoint TX11Surface::Position() const { return FPlace ? *FPlace : ShownPosition(); }

TPoint TX11Surface::ShownPosition() const {
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(FWindow), &x, &y);
  return {x, y};
}

void TX11Surface::MoveTo(TPoint place) {
  gtk_window_move(GTK_WINDOW(FWindow), place.X, place.Y);
  FPlace = place;
}

// A window manager may move the window on its own: back onto the screen when it has grown past
// the edge, onto another monitor, or where its rules place new windows. Once the moves have
// settled, a place other than the one asked for is the window's place.
void TX11Surface::WindowMovedOrSized() {
  if (FSettleTimeout != 0) g_source_remove(FSettleTimeout);
  FSettleTimeout = g_timeout_add(
      kSettleMilliseconds,
      [](gpointer data) -> gboolean {
        auto self = static_cast<TX11Surface*>(data);
        self->FSettleTimeout = 0;
        if (!gtk_widget_get_mapped(self->FWindow) || self->FRemapping) return G_SOURCE_REMOVE;
        const TPoint place = self->ShownPosition();
        if (self->FPlace && place != *self->FPlace) {
          self->FPlace = place;
          if (self->OnMovedByManager) self->OnMovedByManager();
        }
        // On another monitor, another window may cover it.
        self->CheckFullScreen();
        return G_SOURCE_REMOVE;
      },
      this);
}

void TX11Surface::Raise() { gdk_window_raise(gtk_widget_get_window(FWindow)); }

// --- The placement ------------------------------------------------------------------------------

void TX11Surface::SetPlacement(TPlacement placement) {
  FPlacement = placement;
  ApplyPlacement();
}

TDesktopFacts TX11Surface::ReadDesktop() {
  GdkDisplay* display = gtk_widget_get_display(FWindow);
  const Window root = DefaultRootWindow(FDisplay);
  TDesktopFacts facts;
  unsigned long wallpaper = 0;
  // Windows named in the root's properties may be gone by the time they are read.
  gdk_x11_display_error_trap_push(display);
  const Atom check = Intern(FDisplay, "_NET_SUPPORTING_WM_CHECK");
  const std::vector<unsigned long> manager = Cardinals(FDisplay, root, check, XA_WINDOW);
  // The check window names itself too while its window manager runs.
  if (manager.size() == 1 && Cardinals(FDisplay, manager[0], check, XA_WINDOW) == manager)
    facts.Manager = WindowManagerOf(Utf8Property(FDisplay, manager[0], Intern(FDisplay, "_NET_WM_NAME")));
  const Atom type = Intern(FDisplay, "_NET_WM_WINDOW_TYPE");
  const Atom desktopType = Intern(FDisplay, "_NET_WM_WINDOW_TYPE_DESKTOP");
  for (unsigned long client : Cardinals(FDisplay, root, Intern(FDisplay, "_NET_CLIENT_LIST"), XA_WINDOW)) {
    // The clock's own windows, this one and every other clock of the program, are no desktop shell's,
    // whatever their type: a sibling clock on the desktop is a window of the desktop's type too.
    if (client == FXid || gdk_x11_window_lookup_for_display(display, client) != nullptr) continue;
    for (unsigned long kind : Cardinals(FDisplay, client, type, XA_ATOM))
      if (kind == desktopType && wallpaper == 0) wallpaper = client;
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  facts.WallpaperWindow = wallpaper != 0;
  FWallpaper = wallpaper;
  return facts;
}

void TX11Surface::ApplyPlacement() {
  const TWindowHints hints = PlacementHints(FPlacement, FDesktop);
  const unsigned long transientFor = hints.TransientForWallpaper ? FWallpaper : 0;
  if (FHints == hints && transientFor == FTransientFor && !FRemapping) return;
  ApplyHints(hints);
}

void TX11Surface::ApplyHints(const TWindowHints& hints) {
  if (FRemapping) {
    // The window is on its way off the screen: it comes back with these.
    FRemapping = hints;
    return;
  }
  GtkWindow* window = GTK_WINDOW(FWindow);
  if (gtk_window_get_type_hint(window) != TypeHint(hints.Type) && gtk_widget_get_visible(FWindow)) {
    FHints = hints;
    FRemapping = hints;
    // A window unmapped before its window manager has taken it may be left unmapped for good
    // (openbox leaves it so): one whose map is still on its way is mapped anew once it is mapped.
    if (FMapSeen)
      BeginRemap();
    else
      FRemapOnMap = true;
    return;
  }
  gtk_window_set_type_hint(window, TypeHint(hints.Type));
  gtk_window_set_keep_above(window, hints.KeepAbove);
  gtk_window_set_keep_below(window, hints.KeepBelow);
  if (hints.Sticky)
    gtk_window_stick(window);
  else
    gtk_window_unstick(window);
  SetTransientFor(hints.TransientForWallpaper ? FWallpaper : 0);
  FHints = hints;
}

void TX11Surface::WindowMapped() {
  FMapSeen = true;
  AskMapStates();
  if (FRemapOnMap) {
    FRemapOnMap = false;
    BeginRemap();
  }
}

// Asked on every map, as GDK writes _NET_WM_STATE anew, with the states it knows, as it maps the
// window; a window manager that does not know a state ignores it. KWin lists every window but a
// desktop's in its Alt+Tab switcher, skip-taskbar or not: a state of its own takes the clock out.
// KWin also marks a window that maps without taking the focus, as the clock does, as demanding
// attention, which its taskbar would flash: the clock wants none.
void TX11Surface::AskMapStates() {
  SendState(1, "_KDE_NET_WM_STATE_SKIP_SWITCHER");  // _NET_WM_STATE_ADD
  SendState(0, "_NET_WM_STATE_DEMANDS_ATTENTION");  // _NET_WM_STATE_REMOVE
  XFlush(FDisplay);
}

void TX11Surface::SendState(long action, const char* state) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = FXid;
  event.xclient.message_type = Intern(FDisplay, "_NET_WM_STATE");
  event.xclient.format = 32;
  event.xclient.data.l[0] = action;
  event.xclient.data.l[1] = long(Intern(FDisplay, state));
  event.xclient.data.l[3] = 1;  // asked by an application
  XSendEvent(FDisplay, DefaultRootWindow(FDisplay), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void TX11Surface::SetTransientFor(unsigned long window) {
  if (window == FTransientFor) return;
  if (window != 0)
    XSetTransientForHint(FDisplay, FXid, window);
  else
    XDeleteProperty(FDisplay, FXid, XA_WM_TRANSIENT_FOR);
  FTransientFor = window;
}

// ICCCM 4.1.4: a window unmapped by its client is withdrawn once the window manager has set its
// WM_STATE to Withdrawn or removed it; only then may the client map it anew. A window that the
// window manager never took (no WM_STATE) is mapped again at once, and one whose window manager
// does not answer, after a while.
void TX11Surface::BeginRemap() {
  const bool managed = !Cardinals(FDisplay, FXid, Intern(FDisplay, "WM_STATE"), Intern(FDisplay, "WM_STATE")).empty();
  FPlace = Position();
  gtk_widget_hide(FWindow);
  FMapSeen = false;
  if (!managed) {
    FinishRemap();
    return;
  }
  FRemapTimeout = g_timeout_add(
      kWithdrawMilliseconds,
      [](gpointer data) -> gboolean {
        auto self = static_cast<TX11Surface*>(data);
        self->FRemapTimeout = 0;
        self->FinishRemap();
        return G_SOURCE_REMOVE;
      },
      this);
}

void TX11Surface::FinishRemap() {
  if (!FRemapping) return;
  if (FRemapTimeout != 0) {
    g_source_remove(FRemapTimeout);
    FRemapTimeout = 0;
  }
  const TWindowHints hints = *FRemapping;
  FRemapping.reset();
  ApplyHints(hints);
  if (FPlace) MoveTo(*FPlace);
  gtk_widget_show(FWindow);
}

GdkFilterReturn TX11Surface::WindowFilter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto self = static_cast<TX11Surface*>(data);
  const XEvent* event = static_cast<const XEvent*>(xevent);
  if (event->type != PropertyNotify || !self->FRemapping || event->xproperty.atom != Intern(self->FDisplay, "WM_STATE"))
    return GDK_FILTER_CONTINUE;
  const Atom wmState = event->xproperty.atom;
  const std::vector<unsigned long> state = Cardinals(self->FDisplay, self->FXid, wmState, wmState);
  if (event->xproperty.state == PropertyDelete || state.empty() || state[0] == WithdrawnState) self->FinishRemap();
  return GDK_FILTER_CONTINUE;
}

// A window manager that takes over, or a wallpaper window that comes or goes, may need other hints.
GdkFilterReturn TX11Surface::RootFilter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto self = static_cast<TX11Surface*>(data);
  const XEvent* event = static_cast<const XEvent*>(xevent);
  if (event->type != PropertyNotify) return GDK_FILTER_CONTINUE;
  const Atom atom = event->xproperty.atom;
  if (atom == Intern(self->FDisplay, "_NET_ACTIVE_WINDOW")) {
    self->WatchActiveWindow();
    return GDK_FILTER_CONTINUE;
  }
  if (atom != Intern(self->FDisplay, "_NET_SUPPORTING_WM_CHECK") && atom != Intern(self->FDisplay, "_NET_CLIENT_LIST"))
    return GDK_FILTER_CONTINUE;
  const unsigned long wallpaper = self->FWallpaper;
  const TDesktopFacts facts = self->ReadDesktop();
  if (facts.Manager != self->FDesktop.Manager || facts.WallpaperWindow != self->FDesktop.WallpaperWindow ||
      self->FWallpaper != wallpaper) {
    self->FDesktop = facts;
    // A new window manager knows nothing of what the old one was asked.
    if (atom == Intern(self->FDisplay, "_NET_SUPPORTING_WM_CHECK")) self->FHints.reset();
    self->ApplyPlacement();
  }
  return GDK_FILTER_CONTINUE;
}

// --- A full-screen window -----------------------------------------------------------------------

void TX11Surface::WatchActiveWindow() {
  GdkDisplay* display = gtk_widget_get_display(FWindow);
  const std::vector<unsigned long> active =
      Cardinals(FDisplay, DefaultRootWindow(FDisplay), Intern(FDisplay, "_NET_ACTIVE_WINDOW"), XA_WINDOW);
  const Window now = active.empty() || active[0] == FXid ? 0 : active[0];
  if (now != FActive) {
    // The window may be gone already. The clock's own mask on another client's window is its own.
    gdk_x11_display_error_trap_push(display);
    if (FActive != 0) XSelectInput(FDisplay, FActive, NoEventMask);
    if (now != 0) XSelectInput(FDisplay, now, PropertyChangeMask | StructureNotifyMask);
    gdk_x11_display_error_trap_pop_ignored(display);
    FActive = now;
  }
  CheckFullScreen();
}

void TX11Surface::CheckFullScreen() {
  bool covered = false;
  if (FActive != 0) {
    GdkDisplay* display = gtk_widget_get_display(FWindow);
    gdk_x11_display_error_trap_push(display);
    const Atom fullScreen = Intern(FDisplay, "_NET_WM_STATE_FULLSCREEN");
    bool isFullScreen = false;
    for (unsigned long state : Cardinals(FDisplay, FActive, Intern(FDisplay, "_NET_WM_STATE"), XA_ATOM))
      isFullScreen = isFullScreen || state == fullScreen;
    Window root = 0, child = 0;
    int x = 0, y = 0, rootX = 0, rootY = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    const bool placed = XGetGeometry(FDisplay, FActive, &root, &x, &y, &width, &height, &border, &depth) &&
                        XTranslateCoordinates(FDisplay, FActive, root, 0, 0, &rootX, &rootY, &child);
    gdk_x11_display_error_trap_pop_ignored(display);
    if (isFullScreen && placed) {
      // The same monitor: the one that holds the full-screen window's centre holds the clock's.
      int clockWidth = 0, clockHeight = 0;
      gtk_window_get_size(GTK_WINDOW(FWindow), &clockWidth, &clockHeight);
      const TPoint clock = Position();
      covered = gdk_display_get_monitor_at_point(display, rootX + int(width) / 2, rootY + int(height) / 2) ==
                gdk_display_get_monitor_at_point(display, clock.X + clockWidth / 2, clock.Y + clockHeight / 2);
    }
  }
  if (covered == FFullScreen) return;
  FFullScreen = covered;
  if (OnFullScreen) OnFullScreen(covered);
}

// The active window's state or place changed, or it went away.
GdkFilterReturn TX11Surface::ActiveFilter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto self = static_cast<TX11Surface*>(data);
  const XEvent* event = static_cast<const XEvent*>(xevent);
  if (self->FActive == 0 || event->xany.window != self->FActive) return GDK_FILTER_CONTINUE;
  switch (event->type) {
    case PropertyNotify:
      if (event->xproperty.atom == Intern(self->FDisplay, "_NET_WM_STATE")) self->CheckFullScreen();
      break;
    case ConfigureNotify:
    case UnmapNotify:
    case MapNotify: self->CheckFullScreen(); break;
    case DestroyNotify:
      self->FActive = 0;
      self->CheckFullScreen();
      break;
  }
  return GDK_FILTER_CONTINUE;
}
