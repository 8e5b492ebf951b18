#include "app/gtk/GtkClock.h"

#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>
#include <langinfo.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <utility>

#include "app/core/ClockSet.h"
#include "app/gtk/ClickBackKey.h"
#include "app/gtk/LayerSurface.h"
#include "app/gtk/LongDate.h"
#include "app/gtk/X11Surface.h"
#include "forms/FormStream.h"

namespace {

TRect MonitorRect(GdkMonitor* monitor) {
  GdkRectangle g;
  gdk_monitor_get_geometry(monitor, &g);
  return {g.x, g.y, g.x + g.width, g.y + g.height};
}

// The RandR output's EDID, where it has one, as a 64-bit FNV-1a hash: a monitor keeps it on whatever
// output it is plugged into, and two of one model differ by their serial numbers in it.
std::string EdidHash(Display* display, RROutput output) {
  Atom edid = XInternAtom(display, RR_PROPERTY_RANDR_EDID, True);
  if (edid == None) return {};
  unsigned char* data = nullptr;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  std::string hash;
  if (XRRGetOutputProperty(display, output, edid, 0, 256, False, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
      format == 8 && count > 0) {
    uint64_t h = 0xcbf29ce484222325u;
    for (unsigned long i = 0; i < count; ++i) h = (h ^ data[i]) * 0x100000001b3u;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    hash = text;
  }
  if (data) XFree(data);
  return hash;
}

// On X11 the RandR output's name, and its EDID's hash where there is one; on Wayland, where GTK 3
// gives no output's name, the output's make and model.
std::string MonitorIdentity(GdkDisplay* display, GdkMonitor* monitor) {
  if (GDK_IS_X11_DISPLAY(display)) {
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    const RROutput output = gdk_x11_monitor_get_output(monitor);
    XRRScreenResources* resources = output ? XRRGetScreenResourcesCurrent(x, DefaultRootWindow(x)) : nullptr;
    XRROutputInfo* info = resources ? XRRGetOutputInfo(x, resources, output) : nullptr;
    std::string identity = info ? std::string(info->name, size_t(info->nameLen)) : std::string();
    if (info) XRRFreeOutputInfo(info);
    if (resources) XRRFreeScreenResources(resources);
    if (output && !identity.empty())
      if (const std::string hash = EdidHash(x, output); !hash.empty()) identity += " edid:" + hash;
    if (!identity.empty()) return identity;
  }
  const char* make = gdk_monitor_get_manufacturer(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  std::string identity = make ? make : "";
  if (model && *model) {
    if (!identity.empty()) identity += ' ';
    identity += model;
  }
  return identity;
}

}  // namespace

template <class TAct>
void TGtkClock::Guard(TAct act) {
  try {
    act();
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

TGtkClock::TGtkClock(std::span<const uint8_t> formStream, TSettingsFile settings, TAutostartFile autostart,
                     std::string programPath, TDisplayScale scale, TSurfaceKind surface, TClockSet& set, int number)
    : FClock(formStream, scale.ClockDpi()),
      FFrame(FClock.Frame()),
      FSettings(std::move(settings)),
      FAutostart(std::move(autostart), std::move(programPath)),
      FDisplayScale(scale),
      FSet(set),
      FController(FClock, FFrame, FMenuItems, *this, FSettings, FAutostart, &set, number) {
  const TFormObject form = ReadFormStream(formStream);
  FMenuItems.Read(form, [this](std::string_view name) { return FController.Handler(name); });
  FTimer1 = FormTimer(form, "Timer1");
  FTimer2 = FormTimer(form, "Timer2");

  // On the RGBA visual, so that every pixel's alpha shows (under a compositing manager).
  FWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(FWindow);
  gtk_window_set_title(window, "Lumidal");
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  gtk_window_set_accept_focus(window, FALSE);
  gtk_window_set_focus_on_map(window, FALSE);
  gtk_widget_set_app_paintable(FWindow, TRUE);
  GdkScreen* screen = gtk_widget_get_screen(FWindow);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(FWindow, rgba);
  gtk_widget_add_events(FWindow,
                        GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK | GDK_STRUCTURE_MASK);
  if (surface == TSurfaceKind::LayerShell) FSurface = std::make_unique<TLayerSurface>(FWindow);
  gtk_widget_realize(FWindow);
  FX11 = surface == TSurfaceKind::X11;
  if (FX11) FSurface = std::make_unique<TX11Surface>(FWindow);
  FSurface->OnMovedByManager = [this] { Guard([this] { FController.WindowMoved(); }); };
  FSurface->OnFullScreen = [this](bool covered) { Guard([&] { FController.FullScreenChanged(covered); }); };
  SetWindowSide(FFrame.Size().Width);
  MoveTo(FormPlace(form));

  g_signal_connect(FWindow, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer self) -> gboolean {
                     auto clock = static_cast<TGtkClock*>(self);
                     if (clock->FImageSurface == nullptr) return TRUE;
                     // The image is in device pixels, the window in its own units.
                     const double scale = gtk_widget_get_scale_factor(clock->FWindow);
                     cairo_surface_set_device_scale(clock->FImageSurface, scale, scale);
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
                       clock->Guard([&] { clock->PopupMenu(event); });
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
                     clock->EndDrag(event);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(FWindow, "grab-broken-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<TGtkClock*>(self)->EndDrag(nullptr);
                     return FALSE;
                   }),
                   this);
  g_signal_connect(FWindow, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<TGtkClock*>(self)->Quit();
                     return TRUE;
                   }),
                   this);
  g_signal_connect(screen, "composited-changed", G_CALLBACK(+[](GdkScreen*, gpointer self) {
                     auto clock = static_cast<TGtkClock*>(self);
                     clock->FSurface->ShapeAll(clock->FImage);
                   }),
                   this);
  // Follows a Wayland monitor's scale (an X11 window is kept at GDK's scale 1, app/gtk/DesktopSettings.h).
  if (surface == TSurfaceKind::LayerShell)
    g_signal_connect(FWindow, "notify::scale-factor", G_CALLBACK(+[](GtkWidget* window, GParamSpec*, gpointer self) {
                       static_cast<TGtkClock*>(self)->SetDisplayScale({gtk_widget_get_scale_factor(window), 96});
                     }),
                     this);
  // A monitor gone or back, or another resolution: the clock goes to its place for the monitors of
  // now, or within reach.
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(+[](GdkScreen*, gpointer self) {
                     auto clock = static_cast<TGtkClock*>(self);
                     clock->Guard([&] { clock->FController.DisplayChanged(); });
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
  FFrame.SetAlphaBlendValue(0);
  FFrame.OnPush = [this] { PushFrame(); };
}

TGtkClock::~TGtkClock() {
  if (FClickBack != 0) TClickBackKey::Of(gdk_display_get_name(gtk_widget_get_display(FWindow))).Forget(FClickBack);
  FFrame.OnPush = nullptr;
  FSet.Ticker().Disarm(this);
  for (guint source : FTimerSources)
    if (source != 0) g_source_remove(source);
  g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(FWindow), this);
  FSurface.reset();
  gtk_widget_destroy(FWindow);
  if (FImageSurface) cairo_surface_destroy(FImageSurface);
}

// Every error goes to standard error too, where a session's log keeps it.
void TGtkClock::ShowError(const std::string& message) {
  std::fprintf(stderr, "lumidal: %s\n", message.c_str());
  if (auto text = FErrorBoxes.Post(message)) OpenErrorBox(*text);
}

// The box stays open while the clock goes on; once it is closed, an error that waited comes next.
void TGtkClock::OpenErrorBox(const std::string& text) {
  GtkWidget* box =
      gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), kProductTitle);
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* dialog, gint, gpointer self) {
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                     auto clock = static_cast<TGtkClock*>(self);
                     if (auto next = clock->FErrorBoxes.Closed()) clock->OpenErrorBox(*next);
                   }),
                   this);
  gtk_widget_show(box);
}

void TGtkClock::ShowFatalError(const std::string& message) {
  std::fprintf(stderr, "lumidal: %s\n", message.c_str());
  GtkWidget* box =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(box), kProductTitle);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

// --- The program's course -----------------------------------------------------------------------

// As the form framework does on Windows: the form is created, shown, and its timers count from
// then on as the form has them.
void TGtkClock::Start() {
  Guard([this] { FController.Start(); });
  Guard([this] { FController.WindowShowing(); });
  gtk_widget_show(FWindow);
  FSurface->ShapeAll(FImage);
  if (FTimer1.Enabled) StartTimer(TClockTimer::Tick, FTimer1.Interval);
  if (FTimer2.Enabled) StartTimer(TClockTimer::Intro, FTimer2.Interval);
}

void TGtkClock::Stop() {
  Guard([this] { FController.WindowClosing(); });
}

void TGtkClock::BringIntoView() {
  Guard([this] { FController.BringIntoView(); });
}

void TGtkClock::TimeChanged() {
  Guard([this] { FController.TimeChanged(); });
}

void TGtkClock::SetConcealed(TConcealment reason, bool on) {
  Guard([&] { FController.SetConcealed(reason, on); });
}

void TGtkClock::SetDisplayScale(TDisplayScale scale) {
  if (scale == FDisplayScale) return;
  FDisplayScale = scale;
  Guard([this] { FController.ScaleChanged(Dpi(), Position()); });
}

void TGtkClock::Quit() { gtk_main_quit(); }

void TGtkClock::StartTimer(TClockTimer timer, unsigned milliseconds) {
  if (timer == TClockTimer::Tick) {
    FSet.Ticker().Arm(this, milliseconds, [this] { TimerFired(TClockTimer::Tick); });
    return;
  }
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
  if (timer == TClockTimer::Tick) return FSet.Ticker().Disarm(this);
  if (guint& source = FTimerSources[int(timer)]; source != 0) {
    g_source_remove(source);
    source = 0;
  }
}

void TGtkClock::TimerFired(TClockTimer timer) {
  Guard([&] {
    switch (timer) {
      case TClockTimer::Tick: FController.Tick(); return;
      case TClockTimer::Intro: FController.IntroStep(); return;
      case TClockTimer::View: FController.EndView(); return;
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
  SetWindowSide(face.Width);
}

void TGtkClock::SetWindowSide(int side) {
  const int scale = gtk_widget_get_scale_factor(FWindow);
  const int units = (side + scale - 1) / scale;
  gtk_widget_set_size_request(FWindow, units, units);
  gtk_window_resize(GTK_WINDOW(FWindow), units, units);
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
  FSurface->Push(FImage, update);
}

void TGtkClock::WindowSeen() {
  Guard([this] { FController.SetConcealed(TConcealment::Minimised, FUnmapped || FIconified); });
}

// --- Position and placement ---------------------------------------------------------------------

TPoint TGtkClock::Position() const { return FSurface->Position(); }

TRect TGtkClock::Bounds() const {
  const TPoint p = Position();
  const int scale = gtk_widget_get_scale_factor(FWindow);
  const TSize size = FFrame.Size();
  return {p.X, p.Y, p.X + (size.Width + scale - 1) / scale, p.Y + (size.Height + scale - 1) / scale};
}

void TGtkClock::MoveTo(TPoint place) { FSurface->MoveTo(place); }

void TGtkClock::Resize(TPoint place, int side) {
  FFrame.Resize({side, side});
  SetWindowSide(side);
  MoveTo(place);
}

std::vector<TMonitor> TGtkClock::Monitors() const {
  GdkDisplay* display = gtk_widget_get_display(FWindow);
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  std::vector<TMonitor> monitors;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    monitors.push_back(
        {MonitorIdentity(display, monitor), MonitorRect(monitor), primary ? monitor == primary : i == 0});
  }
  return monitors;
}

// On X11 GDK takes the work area from the window manager's _NET_WORKAREA; on Wayland it is the
// whole monitor, and the compositor keeps a layer surface clear of the panels' exclusive zones.
TRect TGtkClock::PrimaryWorkArea() const {
  GdkDisplay* display = gtk_widget_get_display(FWindow);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return {};
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  if (area.width <= 0 || area.height <= 0) return MonitorRect(monitor);
  return {area.x, area.y, area.x + area.width, area.y + area.height};
}

// The clock moves itself while the left button is down, wherever it was pressed: a window on the
// desktop is one the window manager does not move, and a move of its own tells the clock where the
// drag ends. The pointer is held by the clock meanwhile.
void TGtkClock::BeginDrag(GdkEventButton* event) {
  const TPoint place = Position();
  FDragOffset = {int(event->x_root) - place.X, int(event->y_root) - place.Y};
  FDragStart = place;
  FPressedAt = {int(event->x), int(event->y)};
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(FWindow));
  FDragging = gdk_seat_grab(seat, gtk_widget_get_window(FWindow), GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr,
                            reinterpret_cast<GdkEvent*>(event), nullptr, nullptr) == GDK_GRAB_SUCCESS;
}

void TGtkClock::DragTo(int xRoot, int yRoot) {
  if (FDragging && FSurface->MovesWhileDragged()) MoveTo({xRoot - FDragOffset.X, yRoot - FDragOffset.Y});
}

void TGtkClock::EndDrag(const GdkEventButton* release) {
  if (!FDragging) return;
  FDragging = false;
  gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(FWindow)));
  if (release != nullptr && !FSurface->MovesWhileDragged())
    MoveTo({FDragStart.X + int(release->x) - FPressedAt.X, FDragStart.Y + int(release->y) - FPressedAt.Y});
  // A clock that starts with the session is rarely closed from its menu: every drag is stored when
  // it is done.
  Guard([this] { FController.DragEnded(); });
}

void TGtkClock::SetStayOnTop(bool on) {
  FStayOnTop = on;
  Place();
}

void TGtkClock::SetOnDesktop(bool on) {
  FOnDesktop = on;
  Place();
}

void TGtkClock::Place() {
  FSurface->SetPlacement(FOnDesktop   ? TPlacement::OnDesktop
                         : FStayOnTop ? TPlacement::StayOnTop
                                      : TPlacement::Ordinary);
}

void TGtkClock::Raise() { FSurface->Raise(); }

void TGtkClock::SetVisible(bool on) {
  if (on)
    gtk_widget_show(FWindow);
  else
    gtk_widget_hide(FWindow);
}

void TGtkClock::SetHoverText(const std::string& text) { gtk_widget_set_tooltip_text(FWindow, text.c_str()); }

void TGtkClock::SetClickThrough(bool on) {
  FClickThrough = on;
  TClickBackKey& key = TClickBackKey::Of(gdk_display_get_name(gtk_widget_get_display(FWindow)));
  if (on && FX11 && FClickBack == 0) {
    FClickBack = key.Listen([this](bool) { ApplyPassThrough(); });
  } else if (!on && FClickBack != 0) {
    key.Forget(FClickBack);
    FClickBack = 0;
  }
  ApplyPassThrough();
}

void TGtkClock::ApplyPassThrough() {
  const bool held = FClickBack != 0 && TClickBackKey::Of(gdk_display_get_name(gtk_widget_get_display(FWindow))).Held();
  FSurface->SetPassThrough(FImage, FClickThrough && !held);
}

std::string TGtkClock::LongDate() const {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return LongDateText(local);
}

std::string TGtkClock::LongDateOf(const TWallTime& date) const {
  tm day{};
  day.tm_year = date.Year - 1900;
  day.tm_mon = date.Month - 1;
  day.tm_mday = date.Day;
  day.tm_wday = date.Weekday;
  day.tm_hour = 12;  // a day's middle: a format that shows no time shows none of it anyway
  return LongDateText(day);
}

std::string TGtkClock::LongDateText(const tm& local) {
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
  FController.ShowOptionsInMenu();
  FMenu.Popup(FMenuItems.Items(), FWindow, event);
}

// Opens the address with the user's default handler for https; a failure is not reported.
void TGtkClock::OpenWebPage(const std::string& address) {
  GError* error = nullptr;
  gtk_show_uri_on_window(GTK_WINDOW(FWindow), address.c_str(), GDK_CURRENT_TIME, &error);
  g_clear_error(&error);
}
