#include "app/gtk/LayerSurface.h"

#include <gtk-layer-shell/gtk-layer-shell.h>

#include <string>
#include <vector>

#include "app/core/ClockRules.h"

namespace {

constexpr char kKWin[] = "org.kde.KWin";

TRect Geometry(GdkMonitor* monitor) {
  GdkRectangle g;
  gdk_monitor_get_geometry(monitor, &g);
  return {g.x, g.y, g.x + g.width, g.y + g.height};
}

}  // namespace

bool TLayerSurface::Supported() { return gtk_layer_is_supported(); }

TLayerSurface::TLayerSurface(GtkWidget* window) : FWindow(window) {
  GtkWindow* gtkWindow = GTK_WINDOW(window);
  gtk_layer_init_for_window(gtkWindow);
  gtk_layer_set_namespace(gtkWindow, std::string(FRole.Namespace).c_str());
  gtk_layer_set_layer(gtkWindow, GTK_LAYER_SHELL_LAYER_BOTTOM);
  gtk_layer_set_anchor(gtkWindow, GTK_LAYER_SHELL_EDGE_TOP, TRUE);
  gtk_layer_set_anchor(gtkWindow, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
  // The margins are the place on the monitor, whatever panels reserve there.
  gtk_layer_set_exclusive_zone(gtkWindow, -1);
  gtk_layer_set_keyboard_mode(gtkWindow, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
  FCancellable = g_cancellable_new();
  g_bus_get(G_BUS_TYPE_SESSION, FCancellable, SessionBusReady, this);
}

TLayerSurface::~TLayerSurface() {
  if (FRaiseTimeout != 0) g_source_remove(FRaiseTimeout);
  g_cancellable_cancel(FCancellable);
  g_object_unref(FCancellable);
  if (FBus != nullptr) {
    g_dbus_connection_signal_unsubscribe(FBus, FShowingSignal);
    g_object_unref(FBus);
  }
}

// KWin tells its "show desktop" on the session bus (its ShowingDesktop); only the owner of its name
// is heard. No bus, or no KWin on it, leaves the clock's layers as its placement has them.
void TLayerSurface::SessionBusReady(GObject*, GAsyncResult* result, gpointer data) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (bus == nullptr) return;  // no session bus (or the surface is gone: cancelled)
  auto self = static_cast<TLayerSurface*>(data);
  self->FBus = bus;
  self->FShowingSignal = g_dbus_connection_signal_subscribe(
      bus, kKWin, kKWin, "showingDesktopChanged", "/KWin", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
         gpointer data) {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
        gboolean showing = FALSE;
        g_variant_get(parameters, "(b)", &showing);
        static_cast<TLayerSurface*>(data)->SetDesktopShown(showing);
      },
      self, nullptr);
  // A clock started while the desktop is shown.
  g_dbus_connection_call(
      bus, kKWin, "/KWin", "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", kKWin, "showingDesktop"),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, self->FCancellable,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (answer == nullptr) return;  // no KWin (or the surface is gone: cancelled)
        GVariant* value = nullptr;
        g_variant_get(answer, "(v)", &value);
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
          static_cast<TLayerSurface*>(data)->SetDesktopShown(g_variant_get_boolean(value));
        g_variant_unref(value);
        g_variant_unref(answer);
      },
      self);
}

void TLayerSurface::SetDesktopShown(bool shown) {
  FDesktopShown = shown;
  ApplyRole();
}

// GTK paints the window from the image (the shell's draw handler): the changed parts are queued,
// in the window's own units, which the monitor's scale divides.
void TLayerSurface::Push(TWindowImage& image, const TWindowImage::TUpdate& update) {
  const int scale = gtk_widget_get_scale_factor(FWindow);
  for (const TRect& area : update.Areas) {
    const int left = area.Left / scale, top = area.Top / scale;
    gtk_widget_queue_draw_area(FWindow, left, top, (area.Right + scale - 1) / scale - left,
                               (area.Bottom + scale - 1) / scale - top);
  }
  if (update.OutlineChanged) ShapeAll(image);
}

void TLayerSurface::SetPassThrough(const TWindowImage& image, bool on) {
  if (FPassThrough == on) return;
  FPassThrough = on;
  ShapeAll(image);
}

void TLayerSurface::ShapeAll(const TWindowImage& image) {
  const int scale = gtk_widget_get_scale_factor(FWindow);
  std::vector<cairo_rectangle_int_t> rects;
  if (!FPassThrough)
    for (const TRect& run : image.Opaque().OutlineRectangles())
      rects.push_back({run.Left / scale, run.Top / scale, (run.Right + scale - 1) / scale - run.Left / scale,
                       (run.Bottom + scale - 1) / scale - run.Top / scale});
  cairo_region_t* region = cairo_region_create_rectangles(rects.data(), int(rects.size()));
  gtk_widget_input_shape_combine_region(FWindow, region);
  cairo_region_destroy(region);
}

TPoint TLayerSurface::Position() const { return FPlace; }

GdkMonitor* TLayerSurface::MonitorAt(TPoint place) const {
  GdkDisplay* display = gtk_widget_get_display(FWindow);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    const TRect g = Geometry(monitor);
    if (place.X >= g.Left && place.X < g.Right && place.Y >= g.Top && place.Y < g.Bottom) return monitor;
  }
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  return primary ? primary : gdk_display_get_monitor(display, 0);
}

// The surface goes to the monitor its corner lies on, at the corner's distance from that
// monitor's top left; the compositor moves it with the next commit, which a draw brings.
void TLayerSurface::MoveTo(TPoint place) {
  FPlace = place;
  GtkWindow* window = GTK_WINDOW(FWindow);
  GdkMonitor* monitor = MonitorAt(place);
  const TRect origin = monitor ? Geometry(monitor) : TRect{};
  if (monitor) gtk_layer_set_monitor(window, monitor);
  gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_LEFT, place.X - origin.Left);
  gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_TOP, place.Y - origin.Top);
  gtk_widget_queue_draw(FWindow);
}

void TLayerSurface::SetPlacement(TPlacement placement) {
  FPlacement = placement;
  EndRaise();
}

// A new role takes a new surface: gtk-layer-shell makes one when the namespace changes, and a
// changed layer alone KWin 5.27 applies only when it next restacks the window, so the surface is
// mapped anew then too (any compositor stacks a new surface by its layer at once). The next draw
// brings its frame.
void TLayerSurface::ApplyRole() {
  const TLayerRole role = PlacementRole(FPlacement, FRaiseTimeout != 0, FDesktopShown);
  if (role == FRole) return;
  GtkWindow* window = GTK_WINDOW(FWindow);
  const bool renamed = role.Namespace != FRole.Namespace;
  FRole = role;
  gtk_layer_set_layer(window,
                      role.Layer == TShellLayer::Top ? GTK_LAYER_SHELL_LAYER_TOP : GTK_LAYER_SHELL_LAYER_BOTTOM);
  if (renamed) {
    gtk_layer_set_namespace(window, std::string(role.Namespace).c_str());
  } else if (gtk_widget_get_mapped(FWindow)) {
    gtk_widget_hide(FWindow);
    gtk_widget_show(FWindow);
  }
  gtk_widget_queue_draw(FWindow);
}

void TLayerSurface::Raise() {
  if (PlacementLayer(FPlacement) == TShellLayer::Top) return;
  if (FRaiseTimeout != 0) g_source_remove(FRaiseTimeout);
  FRaiseTimeout = g_timeout_add(
      kViewMilliseconds,
      [](gpointer data) -> gboolean {
        auto self = static_cast<TLayerSurface*>(data);
        self->FRaiseTimeout = 0;
        self->ApplyRole();
        return G_SOURCE_REMOVE;
      },
      this);
  ApplyRole();
}

void TLayerSurface::EndRaise() {
  if (FRaiseTimeout != 0) {
    g_source_remove(FRaiseTimeout);
    FRaiseTimeout = 0;
  }
  ApplyRole();
}
