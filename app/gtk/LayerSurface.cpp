#include "app/gtk/LayerSurface.h"

#include <gtk-layer-shell/gtk-layer-shell.h>

#include <vector>

#include "app/core/ClockRules.h"

namespace {

constexpr char kNamespace[] = "lumidal";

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
  gtk_layer_set_namespace(gtkWindow, kNamespace);
  gtk_layer_set_layer(gtkWindow, GTK_LAYER_SHELL_LAYER_BOTTOM);
  gtk_layer_set_anchor(gtkWindow, GTK_LAYER_SHELL_EDGE_TOP, TRUE);
  gtk_layer_set_anchor(gtkWindow, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
  // The margins are the place on the monitor, whatever panels reserve there.
  gtk_layer_set_exclusive_zone(gtkWindow, -1);
  gtk_layer_set_keyboard_mode(gtkWindow, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
}

TLayerSurface::~TLayerSurface() {
  if (FRaiseTimeout != 0) g_source_remove(FRaiseTimeout);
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
  if (update.ShapeChanged) ShapeAll(image);
}

void TLayerSurface::ShapeAll(const TWindowImage& image) {
  const int scale = gtk_widget_get_scale_factor(FWindow);
  std::vector<cairo_rectangle_int_t> rects;
  for (const TRect& run : image.Opaque().Rectangles())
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

// The layer changes with the next commit, which a draw brings.
void TLayerSurface::SetLayer(TShellLayer layer) {
  gtk_layer_set_layer(GTK_WINDOW(FWindow),
                      layer == TShellLayer::Top ? GTK_LAYER_SHELL_LAYER_TOP : GTK_LAYER_SHELL_LAYER_BOTTOM);
  gtk_widget_queue_draw(FWindow);
}

void TLayerSurface::Raise() {
  if (PlacementLayer(FPlacement) == TShellLayer::Top) return;
  SetLayer(TShellLayer::Top);
  if (FRaiseTimeout != 0) g_source_remove(FRaiseTimeout);
  FRaiseTimeout = g_timeout_add(
      kViewMilliseconds,
      [](gpointer data) -> gboolean {
        auto self = static_cast<TLayerSurface*>(data);
        self->FRaiseTimeout = 0;
        self->EndRaise();
        return G_SOURCE_REMOVE;
      },
      this);
}

void TLayerSurface::EndRaise() {
  if (FRaiseTimeout != 0) {
    g_source_remove(FRaiseTimeout);
    FRaiseTimeout = 0;
  }
  SetLayer(PlacementLayer(FPlacement));
}
