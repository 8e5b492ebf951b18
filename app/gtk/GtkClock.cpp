#include "app/gtk/GtkClock.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <langinfo.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <utility>

#include "app/LongDate.h"
#include "forms/FormStream.h"

namespace {

TRect MonitorRect(GdkMonitor* monitor) {
  GdkRectangle g;
  gdk_monitor_get_geometry(monitor, &g);
  return {g.x, g.y, g.x + g.width, g.y + g.height};
}

}  // namespace

template <class TAct>
void TGtkClock::Guard(TAct act) {
  try {
    act();
  } catch (const std::exception& error) {
    ShowErrorBox(error.what());
  }
}

TGtkClock::TGtkClock(std::span<const uint8_t> formStream, TSettingsFile settings, TAutostartFile autostart,
                     std::string programPath, TDisplayScale scale)
    : FClock(formStream, scale.ClockDpi()),
      FFrame(FClock.Frame()),
      FSettings(std::move(settings)),
      FAutostart(std::move(autostart), std::move(programPath)),
      FDisplayScale(scale),
      FController(FClock, FFrame, FMenuItems, *this, FSettings, FAutostart),
      FSessionWatch(gdk_display_get_default()) {
  const TFormObject form = ReadFormStream(formStream);
  FMenuItems.Read(form, [this](std::string_view name) { return FController.Method(name); });
  FTimer1 = FormTimer(form, "Timer1");
  FTimer2 = FormTimer(form, "Timer2");

  // The window: no frame, no taskbar or pager entry, never focused; on the RGBA visual, so that
  // every pixel's alpha shows (under a compositing manager). It starts at the form's place.
  FWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(FWindow);
  gtk_window_set_title(window, "Lumidal");
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  gtk_window_set_accept_focus(window, FALSE);
  gtk_window_set_focus_on_map(window, FALSE);
  const TSize size = FFrame.Size();
  gtk_widget_set_size_request(FWindow, size.Width, size.Height);
  gtk_widget_set_app_paintable(FWindow, TRUE);
  GdkScreen* screen = gtk_widget_get_screen(FWindow);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(FWindow, rgba);
  gtk_widget_add_events(FWindow,
                        GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK | GDK_STRUCTURE_MASK);
  MoveTo(FormPlace(form));

  g_signal_connect(FWindow, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer self) -> gboolean {
                     auto clock = static_cast<TGtkClock*>(self);
                     if (clock->FImageSurface == nullptr) return TRUE;
                     cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                     cairo_set_source_surface(cr, clock->FImageSurface, 0, 0);
                     cairo_paint(cr);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(FWindow, "button-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer self) -> gboolean {
                     auto clock = static_cast<TGtkClock*>(self);
                     if (event->type != GDK_BUTTON_PRESS) return FALSE;
                     if (event->button == GDK_BUTTON_PRIMARY && clock->FMovable) {
                       clock->BeginDrag(event);
                     } else if (event->button == GDK_BUTTON_SECONDARY) {
                       Guard([&] { clock->PopupMenu(event); });
                     }
                     return TRUE;
                   }),
                   this);
  g_signal_connect(FWindow, "motion-notify-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventMotion* event, gpointer self) -> gboolean {
                     static_cast<TGtkClock*>(self)->DragTo(int(event->x_root), int(event->y_root));
                     return TRUE;
                   }),
                   this);
  g_signal_connect(FWindow, "button-release-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer self) -> gboolean {
                     auto clock = static_cast<TGtkClock*>(self);
                     if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
                     clock->DragTo(int(event->x_root), int(event->y_root));
                     clock->EndDrag();
                     return TRUE;
                   }),
                   this);
  g_signal_connect(FWindow, "grab-broken-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<TGtkClock*>(self)->EndDrag();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(FWindow, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<TGtkClock*>(self)->Quit();
                     return TRUE;
                   }),
                   this);
  g_signal_connect(
      screen, "composited-changed",
      G_CALLBACK(+[](GdkScreen*, gpointer self) { static_cast<TGtkClock*>(self)->UpdateShape(0, INT_MAX); }), this);
  // A monitor gone, or a lower resolution: a clock left on no monitor comes back within reach.
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(+[](GdkScreen*, gpointer self) {
                     auto clock = static_cast<TGtkClock*>(self);
                     Guard([&] { clock->FController.DisplayChanged(); });
                   }),
                   this);
  // Out of sight (minimised, or unmapped by the window manager's "show desktop") the clock draws
  // nothing and no tick wakes it.
  g_signal_connect(FWindow, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     auto clock = static_cast<TGtkClock*>(self);
                     clock->FUnmapped = false;
                     clock->WindowSeen();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(FWindow, "unmap-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     auto clock = static_cast<TGtkClock*>(self);
                     clock->FUnmapped = true;
                     clock->WindowSeen();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(FWindow, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer self) -> gboolean {
                     auto clock = static_cast<TGtkClock*>(self);
                     if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
                       clock->FIconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
                       clock->WindowSeen();
                     }
                     return FALSE;
                   }),
                   this);
  FSessionWatch.OnTimeChanged = [this] { Guard([this] { FController.TimeChanged(); }); };
  FSessionWatch.OnConcealed = [this](TConcealment reason, bool on) {
    Guard([&] { FController.SetConcealed(reason, on); });
  };
  gtk_widget_realize(FWindow);

  FFrame.SetAlphaBlendValue(0);
  FFrame.OnPush = [this] { PushFrame(); };
}

TGtkClock::~TGtkClock() {
  FFrame.OnPush = nullptr;
  for (guint source : FTimerSources)
    if (source != 0) g_source_remove(source);
  g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(FWindow), this);
  if (FMenu) gtk_widget_destroy(FMenu);
  if (FGc) XFreeGC(GDK_WINDOW_XDISPLAY(gtk_widget_get_window(FWindow)), static_cast<GC>(FGc));
  gtk_widget_destroy(FWindow);
  if (FImageSurface) cairo_surface_destroy(FImageSurface);
}

void TGtkClock::ShowErrorBox(const std::string& message) {
  // Also on standard error, where a session's log keeps it.
  std::fprintf(stderr, "lumidal: %s\n", message.c_str());
  GtkWidget* box =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(box), kProductTitle);
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

// --- The program's course -----------------------------------------------------------------------

// As the form framework does on Windows: the form is created, shown, and its timers count from
// then on as the form has them.
void TGtkClock::Start() {
  Guard([this] { FController.FormCreate(); });
  Guard([this] { FController.FormShow(); });
  gtk_widget_show(FWindow);
  UpdateShape(0, INT_MAX);
  if (FTimer1.Enabled) StartTimer(TClockTimer::Tick, FTimer1.Interval);
  if (FTimer2.Enabled) StartTimer(TClockTimer::Intro, FTimer2.Interval);
}

void TGtkClock::Stop() {
  Guard([this] { FController.FormDestroy(); });
}

void TGtkClock::BringIntoView() {
  Guard([this] { FController.BringIntoView(); });
}

void TGtkClock::EndSession() { Quit(); }

void TGtkClock::SetDisplayScale(TDisplayScale scale) {
  if (scale == FDisplayScale) return;
  FDisplayScale = scale;
  Guard([this] { FController.ScaleChanged(Dpi(), Position()); });
}

void TGtkClock::Quit() {
  // gtk_main_quit ends the main loop once control gets back to it, also from inside the intro's
  // pauses; asked twice, it would end an enclosing loop too.
  if (std::exchange(FQuitting, true)) return;
  gtk_main_quit();
}

// The intro's pause: the main loop runs meanwhile, so that ticks, drags and the menu go on.
void TGtkClock::Pause(unsigned milliseconds) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(
      milliseconds,
      [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
}

void TGtkClock::StartTimer(TClockTimer timer, unsigned milliseconds) {
  StopTimer(timer);
  struct TFiring {
    TGtkClock* Clock;
    TClockTimer Timer;
  };
  FTimerSources[int(timer)] = g_timeout_add_full(
      G_PRIORITY_DEFAULT, milliseconds,
      [](gpointer data) -> gboolean {
        const auto firing = static_cast<TFiring*>(data);
        firing->Clock->FTimerSources[int(firing->Timer)] = 0;
        firing->Clock->TimerFired(firing->Timer);
        return G_SOURCE_REMOVE;
      },
      new TFiring{this, timer}, [](gpointer data) { delete static_cast<TFiring*>(data); });
}

void TGtkClock::StopTimer(TClockTimer timer) {
  if (guint& source = FTimerSources[int(timer)]; source != 0) {
    g_source_remove(source);
    source = 0;
  }
}

void TGtkClock::TimerFired(TClockTimer timer) {
  Guard([&] {
    switch (timer) {
      case TClockTimer::Tick: FController.Timer1Timer(); return;
      case TClockTimer::Intro: FController.Timer2Timer(); return;
      case TClockTimer::View: FController.ViewTimerTimer(); return;
    }
  });
}

// --- The frame on the screen --------------------------------------------------------------------

void TGtkClock::ActivateFrame() {
  // The frame was made at the scale the program started with; the face may have been drawn
  // afresh since.
  const TSize face{FFrame.Bitmap().Width(), FFrame.Bitmap().Height()};
  if (!FFrame.Active())
    FFrame.Activate();
  else if (FFrame.Size() != face)
    FFrame.Resize(face);
  gtk_widget_set_size_request(FWindow, face.Width, face.Height);
}

void TGtkClock::PushFrame() {
  TFrameTarget& dib = *FFrame.Dib();
  // The frame is premultiplied as the layered window takes it: a compositor's "over" adds the
  // colour of a pixel of alpha 0 to what lies beneath, as Windows does, and so the glass shows.
  const TWindowImage::TUpdate& update =
      FImage.Take(dib.Bits(), dib.Width(), dib.Height(), FFrame.DirtySpans(), FFrame.AlphaBlendValue());
  if (FImageSurface == nullptr || cairo_image_surface_get_width(FImageSurface) != FImage.Width() ||
      cairo_image_surface_get_height(FImageSurface) != FImage.Height()) {
    if (FImageSurface) cairo_surface_destroy(FImageSurface);
    FImageSurface = cairo_image_surface_create_for_data(FImage.Bits(), CAIRO_FORMAT_ARGB32, FImage.Width(),
                                                        FImage.Height(), int(FImage.Stride()));
  }
  cairo_surface_mark_dirty(FImageSurface);
  if (update.ShapeChanged) UpdateShape(update.Top, update.Bottom);
  for (const TRect& area : update.Areas) SendArea(area);
  gdk_display_flush(gtk_widget_get_display(FWindow));
}

// Straight to the window, without a paint cycle of GTK's: each part is one PutImage request, and
// nothing comes back to wake the program.
void TGtkClock::SendArea(TRect area) {
  GdkWindow* window = gtk_widget_get_window(FWindow);
  if (area.Width() <= 0 || area.Height() <= 0 || window == nullptr || !gtk_widget_get_mapped(FWindow)) return;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  const ::Window xid = GDK_WINDOW_XID(window);
  GdkVisual* visual = gdk_window_get_visual(window);
  if (FGc == nullptr) FGc = XCreateGC(display, xid, 0, nullptr);
  XImage* image = XCreateImage(display, GDK_VISUAL_XVISUAL(visual), unsigned(gdk_visual_get_depth(visual)), ZPixmap, 0,
                               reinterpret_cast<char*>(FImage.Bits()), unsigned(FImage.Width()),
                               unsigned(FImage.Height()), 32, int(FImage.Stride()));
  if (image == nullptr) return;
  // The pixels are 32-bit numbers in this machine's order; Xlib converts them for the server.
  const uint32_t probe = 1;
  image->byte_order = *reinterpret_cast<const uint8_t*>(&probe) == 1 ? LSBFirst : MSBFirst;
  XPutImage(display, xid, static_cast<GC>(FGc), image, area.Left, area.Top, area.Left, area.Top, unsigned(area.Width()),
            unsigned(area.Height()));
  image->data = nullptr;  // the pixels are FImage's
  XDestroyImage(image);
}

// Input only where the frame is not transparent, as a layered window is hit-tested. Without a
// compositing manager the window shows its pixels as they are, over black where they are
// translucent: it is cut to the same shape, and that is said once. The rows from top to bottom
// (just outside) have changed: only their band of the shape is sent again, or the whole of it
// when they are all of them.
void TGtkClock::UpdateShape(int top, int bottom) {
  GdkWindow* window = gtk_widget_get_window(FWindow);
  if (FImage.Height() == 0 || window == nullptr) return;
  const bool composited = gdk_screen_is_composited(gtk_widget_get_screen(FWindow));
  static bool told = false;
  if (!composited && !told) {
    std::fprintf(stderr,
                 "lumidal: no compositing manager runs on this display: the clock shows without its translucency, "
                 "as a solid shape\n");
    told = true;
  }
  Display* display = GDK_WINDOW_XDISPLAY(window);
  const ::Window xid = GDK_WINDOW_XID(window);
  const bool whole = top <= 0 && bottom >= FImage.Height();
  std::vector<XRectangle> rects;
  for (int y = whole ? 0 : top; y < (whole ? FImage.Height() : bottom); ++y)
    for (const TOpaqueRuns::TRun& run : FImage.Opaque().Row(y))
      rects.push_back({short(run.Left), short(y), static_cast<unsigned short>(run.Right - run.Left), 1});
  for (int kind : {ShapeInput, ShapeBounding}) {
    if (kind == ShapeBounding && composited) {
      XShapeCombineMask(display, xid, ShapeBounding, 0, 0, None, ShapeSet);
      continue;
    }
    if (!whole) {
      XRectangle band{0, short(top), static_cast<unsigned short>(FImage.Width()),
                      static_cast<unsigned short>(bottom - top)};
      XShapeCombineRectangles(display, xid, kind, 0, 0, &band, 1, ShapeSubtract, YXBanded);
    }
    XShapeCombineRectangles(display, xid, kind, 0, 0, rects.data(), int(rects.size()), whole ? ShapeSet : ShapeUnion,
                            YXBanded);
  }
  XFlush(display);
}

void TGtkClock::WindowSeen() {
  Guard([this] { FController.SetConcealed(TConcealment::Minimised, FUnmapped || FIconified); });
}

// --- Position and placement ---------------------------------------------------------------------

TPoint TGtkClock::Position() const {
  if (!gtk_widget_get_mapped(FWindow) && FPlace) return *FPlace;
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(FWindow), &x, &y);
  return {x, y};
}

TRect TGtkClock::Bounds() const {
  const TPoint p = Position();
  const TSize size = FFrame.Size();
  return {p.X, p.Y, p.X + size.Width, p.Y + size.Height};
}

void TGtkClock::MoveTo(TPoint place) {
  gtk_window_move(GTK_WINDOW(FWindow), place.X, place.Y);
  FPlace = place;
}

void TGtkClock::Resize(TPoint place, int side) {
  FFrame.Resize({side, side});
  gtk_widget_set_size_request(FWindow, side, side);
  gtk_window_resize(GTK_WINDOW(FWindow), side, side);
  MoveTo(place);
}

std::vector<TRect> TGtkClock::Monitors() const {
  GdkDisplay* display = gtk_widget_get_display(FWindow);
  std::vector<TRect> rects;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
    rects.push_back(MonitorRect(gdk_display_get_monitor(display, i)));
  return rects;
}

TRect TGtkClock::PrimaryMonitor() const {
  GdkDisplay* display = gtk_widget_get_display(FWindow);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  return monitor != nullptr ? MonitorRect(monitor) : TRect{};
}

// The clock moves itself while the left button is down, wherever it was pressed: a window on the
// desktop is one the window manager does not move (its type says so, see SetOnDesktop), and a
// move of its own tells the clock where the drag ends. The pointer is held by the clock
// meanwhile.
void TGtkClock::BeginDrag(GdkEventButton* event) {
  const TPoint place = Position();
  FDragOffset = {int(event->x_root) - place.X, int(event->y_root) - place.Y};
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(FWindow));
  FDragging = gdk_seat_grab(seat, gtk_widget_get_window(FWindow), GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr,
                            reinterpret_cast<GdkEvent*>(event), nullptr, nullptr) == GDK_GRAB_SUCCESS;
}

void TGtkClock::DragTo(int xRoot, int yRoot) {
  if (FDragging) MoveTo({xRoot - FDragOffset.X, yRoot - FDragOffset.Y});
}

void TGtkClock::EndDrag() {
  if (!FDragging) return;
  FDragging = false;
  gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(FWindow)));
  // A clock that starts with the session is rarely closed from its menu: every drag is stored when
  // it is done.
  Guard([this] { FController.DragEnded(); });
}

void TGtkClock::SetStayOnTop(bool on) { gtk_window_set_keep_above(GTK_WINDOW(FWindow), on); }

// On the desktop: a window of the desktop's (_NET_WM_WINDOW_TYPE_DESKTOP), below every other
// window and on every workspace. Window managers keep such a window where it is when they show the
// desktop (openbox hides, and xfwm4 minimises, the other windows then), and bring the other
// windows back above it. The type can change only while the window is not mapped.
void TGtkClock::SetOnDesktop(bool on) {
  GtkWindow* window = GTK_WINDOW(FWindow);
  const GdkWindowTypeHint type = on ? GDK_WINDOW_TYPE_HINT_DESKTOP : GDK_WINDOW_TYPE_HINT_NORMAL;
  if (gtk_window_get_type_hint(window) != type) {
    const bool shown = gtk_widget_get_visible(FWindow);
    const TPoint place = Position();
    if (shown) gtk_widget_hide(FWindow);
    gtk_window_set_type_hint(window, type);
    MoveTo(place);
    if (shown) gtk_widget_show(FWindow);
  }
  gtk_window_set_keep_below(window, on);
  if (on)
    gtk_window_stick(window);
  else
    gtk_window_unstick(window);
}

void TGtkClock::Raise() { gdk_window_raise(gtk_widget_get_window(FWindow)); }

void TGtkClock::SetHoverText(const std::string& text) { gtk_widget_set_tooltip_text(FWindow, text.c_str()); }

std::string TGtkClock::LongDate() const {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[256];
  const size_t length = strftime(text, sizeof text, LongDateFormat(nl_langinfo(_DATE_FMT)).c_str(), &local);
  // In the locale's own characters; GTK takes UTF-8.
  gchar* utf8 = g_locale_to_utf8(text, gssize(length), nullptr, nullptr, nullptr);
  std::string date = utf8 ? utf8 : std::string(text, length);
  g_free(utf8);
  return date;
}

// --- The menu -----------------------------------------------------------------------------------

void TGtkClock::PopupMenu(GdkEventButton* event) {
  if (FMenu) gtk_widget_destroy(FMenu);
  FMenu = BuildMenu(FMenuItems.Items());
  gtk_menu_attach_to_widget(GTK_MENU(FMenu), FWindow, nullptr);
  gtk_widget_show_all(FMenu);
  gtk_menu_popup_at_pointer(GTK_MENU(FMenu), reinterpret_cast<GdkEvent*>(event));
}

// The menu as the items are now: captions, check marks (radio items drawn as such), separators
// and submenus. Choosing an item runs its Click once the menu has closed.
GtkWidget* TGtkClock::BuildMenu(const TMenuItem& parent) {
  GtkWidget* menu = gtk_menu_new();
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (!item->Visible()) continue;
    GtkWidget* widget;
    if (item->IsLine()) {
      widget = gtk_separator_menu_item_new();
    } else if (item->Count() > 0) {
      widget = gtk_menu_item_new_with_label(item->Caption().c_str());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), BuildMenu(*item));
    } else if (item->AutoCheck() || item->RadioItem() || item->Checked()) {
      widget = gtk_check_menu_item_new_with_label(item->Caption().c_str());
      gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(widget), item->RadioItem());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item->Checked());
    } else {
      widget = gtk_menu_item_new_with_label(item->Caption().c_str());
    }
    gtk_widget_set_sensitive(widget, item->Enabled());
    if (!item->IsLine() && item->Count() == 0) {
      g_object_set_data(G_OBJECT(widget), "lumidal-item", item);
      g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer self) {
                         auto clock = static_cast<TGtkClock*>(self);
                         clock->FChosen = static_cast<TMenuItem*>(g_object_get_data(G_OBJECT(chosen), "lumidal-item"));
                         g_idle_add(
                             [](gpointer data) -> gboolean {
                               auto self = static_cast<TGtkClock*>(data);
                               if (TMenuItem* item = std::exchange(self->FChosen, nullptr))
                                 Guard([item] { item->Click(); });
                               return G_SOURCE_REMOVE;
                             },
                             clock);
                       }),
                       this);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  return menu;
}

// The user's default handler for https addresses; a failure is not reported.
void TGtkClock::OpenWebPage(const std::string& address) {
  GError* error = nullptr;
  gtk_show_uri_on_window(GTK_WINDOW(FWindow), address.c_str(), GDK_CURRENT_TIME, &error);
  g_clear_error(&error);
}
