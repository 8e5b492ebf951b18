#include "app/gtk/GtkClock.h"

#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "forms/FormStream.h"
#include "settings/SettingNames.h"

namespace {

constexpr char kTitle[] = "Quorvane Desktop Clock";
// The web page, opened as a web address, never as a file of that name.
const std::string kProductWebPage = std::string("https://") + ProductWebAddress;
// How often a drag that the window manager runs is looked at, to store the place where it ends.
constexpr unsigned kDragWatchInterval = 50;

std::vector<TRect> MonitorRects(GdkDisplay* display) {
  std::vector<TRect> rects;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle g;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &g);
    rects.push_back({g.x, g.y, g.x + g.width, g.y + g.height});
  }
  return rects;
}

TRect PrimaryMonitor(GdkDisplay* display) {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return {0, 0, 0, 0};
  GdkRectangle g;
  gdk_monitor_get_geometry(monitor, &g);
  return {g.x, g.y, g.x + g.width, g.y + g.height};
}

// The channel scaled by the whole-window alpha k, as the layered window's constant alpha scales
// every channel of every pixel: round(c * k / 255). (c * k / 255 is never halfway between two
// whole numbers, 255 being odd.)
inline uint32_t ScaleChannel(uint32_t c, uint32_t k) { return (c * k + 127) / 255; }

inline uint32_t ScalePixel(uint32_t p, uint32_t k) {
  return ScaleChannel(p >> 24, k) << 24 | ScaleChannel(p >> 16 & 0xFF, k) << 16 | ScaleChannel(p >> 8 & 0xFF, k) << 8 |
         ScaleChannel(p & 0xFF, k);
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
                     std::string programPath, TDisplayScale scale)
    : TComponent(nullptr),
      FClock(formStream, scale.ClockDpi()),
      LayeredForm1(FClock.Frame()),
      FSettings(std::move(settings)),
      FAutostart(std::move(autostart)),
      FProgramPath(std::move(programPath)),
      FDisplayScale(scale) {
  const auto publish = [this](const char* name, void (TGtkClock::*method)(TObject*)) {
    FMethods[name] = std::any(TNotifyEvent([this, method](TObject* sender) { (this->*method)(sender); }));
  };
  publish("Black1Click", &TGtkClock::Black1Click);
  publish("N801Click", &TGtkClock::N801Click);
  publish("est1Click", &TGtkClock::est1Click);
  publish("GlassEffect1Click", &TGtkClock::GlassEffect1Click);
  publish("Autostart1Click", &TGtkClock::Autostart1Click);
  publish("Lumidal1Click", &TGtkClock::Lumidal1Click);
  publish("StayOnTop1Click", &TGtkClock::StayOnTop1Click);
  publish("OnDesktop1Click", &TGtkClock::OnDesktop1Click);

  // The menu: PopupMenu1's items of the form stream, read into this component.
  const TFormObject form = ReadFormStream(formStream);
  const TFormObject* popup = FindFormObject(form, "PopupMenu1");
  if (popup == nullptr) throw EReadError("The form stream has no PopupMenu1");
  TReader::RegisterClass<TMenuItem>("TMenuItem");
  TReader reader(*this);
  reader.ReadRoot({"TGtkClock", "Form1", {}, popup->Children});
  for (const TFormObject& item : popup->Children) FMenuItems.Add(dynamic_cast<TMenuItem*>(FindComponent(item.Name)));
  const auto item = [this](const char* name) { return &RowItem(*this, {name, 0, 0}); };
  Autostart1 = item("Autostart1");
  GlassEffect1 = item("GlassEffect1");
  StayOnTop1 = item("StayOnTop1");
  OnDesktop1 = item("OnDesktop1");
  const TFormObject* timer2 = FindFormObject(form, "Timer2");
  const TFormProperty* interval = timer2 ? FindFormProperty(timer2->Properties, "Interval") : nullptr;
  FIntroDelay = interval ? unsigned(IntValue(*interval)) : 1000;

  // The window: no frame, no taskbar or pager entry, never focused; on the RGBA visual, so that
  // every pixel's alpha shows (under a compositing manager).
  FWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(FWindow);
  gtk_window_set_title(window, "Lumidal");
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  gtk_window_set_accept_focus(window, FALSE);
  gtk_window_set_focus_on_map(window, FALSE);
  const TSize size = LayeredForm1.Size();
  gtk_widget_set_size_request(FWindow, size.Width, size.Height);
  gtk_widget_set_app_paintable(FWindow, TRUE);
  GdkScreen* screen = gtk_widget_get_screen(FWindow);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(FWindow, rgba);
  gtk_widget_add_events(FWindow, GDK_BUTTON_PRESS_MASK);

  g_signal_connect(FWindow, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer self) -> gboolean {
                     auto clock = static_cast<TGtkClock*>(self);
                     if (clock->FImage == nullptr) return TRUE;
                     cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                     cairo_set_source_surface(cr, clock->FImage, 0, 0);
                     cairo_paint(cr);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(FWindow, "button-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer self) -> gboolean {
                     auto clock = static_cast<TGtkClock*>(self);
                     if (event->type != GDK_BUTTON_PRESS) return FALSE;
                     if (event->button == GDK_BUTTON_PRIMARY) {
                       // The window manager moves the window; the place is stored when it ends.
                       gtk_window_begin_move_drag(GTK_WINDOW(clock->FWindow), int(event->button), int(event->x_root),
                                                  int(event->y_root), event->time);
                       clock->WatchDrag();
                     } else if (event->button == GDK_BUTTON_SECONDARY) {
                       Guard([&] { clock->PopupMenu(event); });
                     }
                     return TRUE;
                   }),
                   this);
  g_signal_connect(FWindow, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<TGtkClock*>(self)->Close();
                     return TRUE;
                   }),
                   this);
  g_signal_connect(screen, "composited-changed",
                   G_CALLBACK(+[](GdkScreen*, gpointer self) { static_cast<TGtkClock*>(self)->UpdateShape(); }), this);
  // A monitor gone, or a lower resolution: a clock left on no monitor comes back within reach.
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(+[](GdkScreen*, gpointer self) {
                     Guard([&] { static_cast<TGtkClock*>(self)->KeepWithinReach(); });
                   }),
                   this);
  gtk_widget_realize(FWindow);

  LayeredForm1.SetAlphaBlendValue(0);
  LayeredForm1.OnPush = [this] { PushFrame(); };
}

TGtkClock::~TGtkClock() {
  LayeredForm1.OnPush = nullptr;
  for (guint source : {FTickSource, FIntroSource, FDragSource, FViewSource})
    if (source != 0) g_source_remove(source);
  g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(FWindow), this);
  if (FMenu) gtk_widget_destroy(FMenu);
  gtk_widget_destroy(FWindow);
  if (FOpaque) cairo_region_destroy(FOpaque);
  if (FImage) cairo_surface_destroy(FImage);
}

const std::any* TGtkClock::FindMethod(std::string_view name) const {
  auto found = FMethods.find(name);
  return found == FMethods.end() ? nullptr : &found->second;
}

void TGtkClock::ShowError(const std::string& message) {
  // Also on standard error, where a session's log keeps it.
  std::fprintf(stderr, "lumidal: %s\n", message.c_str());
  GtkWidget* box =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(box), kTitle);
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

// --- Start-up, ticks and the intro --------------------------------------------------------------

void TGtkClock::Start() {
  // A file that cannot be read is reported and left as it is: the clock starts with the defaults,
  // and its writes leave that file alone.
  if (auto problem = FSettings.ReadProblem()) ShowError(*problem);
  Guard([this] { FormCreate(); });
  Guard([this] { FormShow(); });
  gtk_widget_show(FWindow);
  UpdateShape();
  ArmOnce<&TGtkClock::Timer1Timer, &TGtkClock::FTickSource>(NextTickInterval(FClock.LocalTime().Millisecond));
  ArmOnce<&TGtkClock::PlayIntro, &TGtkClock::FIntroSource>(FIntroDelay);
}

void TGtkClock::FormCreate() {
  FClock.SetTextColor(kStartTextColor);
  FClock.SetHandColor(kHandColors[0].Value);
  // The first-run place, also where a start-up that fails on a stored position leaves the clock.
  MoveToTopRight();
  if (FSettings.Exists(kPosLeft)) {
    const int left = FSettings.ReadInt(kPosLeft);
    Move({left, FSettings.ReadInt(kPosTop)});
    KeepWithinReach();
  }
  const bool glass = FSettings.Exists(kGlass) ? FSettings.ReadBool(kGlass) : true;
  FClock.SetGlass(glass);
  StayOnTop1->SetChecked(FSettings.ReadBool(kStayOnTop));
  OnDesktop1->SetChecked(FSettings.Exists(kOnDesktop) ? FSettings.ReadBool(kOnDesktop) : true);
  const auto stored = [this](const char* name) {
    return FSettings.Exists(name) ? std::optional(FSettings.ReadInt(name)) : std::nullopt;
  };
  RowItem(*this, StoredRow(kHandColors, stored(kHandColor), 0, 0)).SetChecked(true);
  RowItem(*this, StoredRow(kTransparencies, stored(kTransparency), 1, 0)).SetChecked(true);

  Black1Click(this);
  N801Click(this);
  FTargetAlpha = LayeredForm1.AlphaBlendValue();
  LayeredForm1.SetAlphaBlendValue(0);
  GlassEffect1->SetChecked(glass);
  Autostart1->SetChecked(FAutostart.Exists());
}

void TGtkClock::FormShow() {
  if (OnDesktop1->Checked()) OnDesktop1Click(this);
  if (StayOnTop1->Checked()) StayOnTop1Click(this);
}

void TGtkClock::Timer1Timer() {
  ArmOnce<&TGtkClock::Timer1Timer, &TGtkClock::FTickSource>(NextTickInterval(FClock.LocalTime().Millisecond));
  LayeredForm1.UpdateLayered();
}

void TGtkClock::PlayIntro() {
  // A start-up that failed before it took its target fades in to the checked level all the same,
  // so that the clock and its menu can be reached.
  if (FTargetAlpha == 0) FTargetAlpha = int32_t(CheckedTransparency(*this).Value);
  FIntroStep = 1;
  FIntroColor = -1;
  IntroStep();
}

// The intro runs step by step on the main loop, where the Windows clock sleeps between its steps:
// the same alpha and colour in each step, and the same pauses.
void TGtkClock::IntroStep() {
  unsigned pause;
  if (FIntroColor < 0 && FIntroStep <= FTargetAlpha / kFadeStep) {
    LayeredForm1.SetAlphaBlendValue(uint8_t(kFadeStep * FIntroStep++));
    LayeredForm1.UpdateLayered();
    pause = kFadeStepSleep;
  } else {
    if (FIntroColor < 0) {
      LayeredForm1.SetAlphaBlendValue(uint8_t(FTargetAlpha));
      FIntroColor = 0;
    }
    if (FIntroColor == int(std::size(kIntroTextColors))) {
      FClock.SetTextColor(kFinalTextColor);
      LayeredForm1.UpdateLayered();
      return;
    }
    FClock.SetTextColor(kIntroTextColors[FIntroColor++]);
    LayeredForm1.UpdateLayered();
    pause = kColorStepSleep;
  }
  ArmOnce<&TGtkClock::IntroStep, &TGtkClock::FIntroSource>(pause);
}

template <void (TGtkClock::*Method)(), guint TGtkClock::*Source>
void TGtkClock::ArmOnce(unsigned milliseconds) {
  this->*Source = g_timeout_add(
      milliseconds,
      [](gpointer data) -> gboolean {
        auto self = static_cast<TGtkClock*>(data);
        self->*Source = 0;
        Guard([self] { (self->*Method)(); });
        return G_SOURCE_REMOVE;
      },
      this);
}

// --- The frame on the screen --------------------------------------------------------------------

void TGtkClock::PushFrame() {
  TFrameTarget& dib = *LayeredForm1.Dib();
  const int width = dib.Width(), height = dib.Height();
  if (FImage == nullptr || cairo_image_surface_get_width(FImage) != width ||
      cairo_image_surface_get_height(FImage) != height) {
    if (FImage) cairo_surface_destroy(FImage);
    FImage = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  }
  // The frame is premultiplied as the layered window takes it: a compositor's "over" adds the
  // colour of a pixel of alpha 0 to what lies beneath, as Windows does, and so the glass shows.
  cairo_surface_flush(FImage);
  unsigned char* const data = cairo_image_surface_get_data(FImage);
  const int stride = cairo_image_surface_get_stride(FImage);
  const uint32_t k = LayeredForm1.AlphaBlendValue();
  FRuns.clear();
  for (int y = 0; y < height; ++y) {
    const uint32_t* in = dib.Bits() + size_t(y) * size_t(width);
    uint32_t* out = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    int runStart = -1;
    for (int x = 0; x <= width; ++x) {
      bool opaque = false;
      if (x < width) {
        out[x] = k == 255 ? in[x] : ScalePixel(in[x], k);
        opaque = (out[x] >> 24) != 0;
      }
      if (opaque && runStart < 0) runStart = x;
      if (!opaque && runStart >= 0) {
        FRuns.push_back({runStart, y, x - runStart, 1});
        runStart = -1;
      }
    }
  }
  cairo_surface_mark_dirty(FImage);
  cairo_region_t* opaque = cairo_region_create_rectangles(FRuns.data(), int(FRuns.size()));
  if (FOpaque != nullptr && cairo_region_equal(opaque, FOpaque)) {
    cairo_region_destroy(opaque);
  } else {
    if (FOpaque) cairo_region_destroy(FOpaque);
    FOpaque = opaque;
    UpdateShape();
  }
  gtk_widget_queue_draw(FWindow);
}

// Input only where the frame is not transparent, as a layered window is hit-tested. Without a
// compositing manager the window shows its pixels as they are, over black where they are
// translucent: it is cut to the same shape, and that is said once.
void TGtkClock::UpdateShape() {
  if (FOpaque == nullptr) return;
  const bool composited = gdk_screen_is_composited(gtk_widget_get_screen(FWindow));
  static bool told = false;
  if (!composited && !told) {
    std::fprintf(stderr,
                 "lumidal: no compositing manager runs on this display: the clock shows without its translucency, "
                 "as a solid shape\n");
    told = true;
  }
  gtk_widget_input_shape_combine_region(FWindow, FOpaque);
  gtk_widget_shape_combine_region(FWindow, composited ? nullptr : FOpaque);
}

// --- Position and placement ---------------------------------------------------------------------

TPoint TGtkClock::Position() const {
  if (!gtk_widget_get_mapped(FWindow) && FPlace) return *FPlace;
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(FWindow), &x, &y);
  return {x, y};
}

void TGtkClock::Move(TPoint place) {
  gtk_window_move(GTK_WINDOW(FWindow), place.X, place.Y);
  FPlace = place;
}

void TGtkClock::MoveToTopRight() {
  Move(TopRightPlace(PrimaryMonitor(gtk_widget_get_display(FWindow)), LayeredForm1.Size()));
}

void TGtkClock::KeepWithinReach() {
  const TPoint p = Position();
  const TSize size = LayeredForm1.Size();
  if (OutOfReach({p.X, p.Y, p.X + size.Width, p.Y + size.Height}, MonitorRects(gtk_widget_get_display(FWindow))))
    MoveToTopRight();
}

void TGtkClock::SavePosition() {
  const TPoint p = Position();
  FSettings.WriteInt(kPosLeft, p.X);
  FSettings.WriteInt(kPosTop, p.Y);
}

void TGtkClock::WatchDrag() {
  FDragEnding = false;
  if (FDragSource != 0) return;
  FDragSource = g_timeout_add(
      kDragWatchInterval,
      [](gpointer data) -> gboolean {
        auto self = static_cast<TGtkClock*>(data);
        GdkDisplay* display = gtk_widget_get_display(self->FWindow);
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        GdkModifierType mask{};
        gdk_window_get_device_position(gdk_get_default_root_window(), pointer, nullptr, nullptr, &mask);
        if (mask & GDK_BUTTON1_MASK) {
          self->FDragEnding = false;
          return G_SOURCE_CONTINUE;
        }
        // The button is up: one more period, for the window manager's last move to land.
        if (!self->FDragEnding) {
          self->FDragEnding = true;
          return G_SOURCE_CONTINUE;
        }
        self->FDragSource = 0;
        // A clock that starts with the session is rarely closed from its menu: every drag is
        // stored when it is done.
        Guard([&] { self->SavePosition(); });
        return G_SOURCE_REMOVE;
      },
      this);
}

void TGtkClock::SetStayOnTop(bool Enable) { gtk_window_set_keep_above(GTK_WINDOW(FWindow), Enable); }

// On the desktop: below every other window, on every workspace.
void TGtkClock::SetOnDesktop(bool Enable) {
  gtk_window_set_keep_below(GTK_WINDOW(FWindow), Enable);
  if (Enable)
    gtk_window_stick(GTK_WINDOW(FWindow));
  else
    gtk_window_unstick(GTK_WINDOW(FWindow));
}

void TGtkClock::StayOnTop1Click(TObject*) {
  ChoosePlacement(
      *StayOnTop1, [this](bool on) { SetStayOnTop(on); }, *OnDesktop1, [this](bool on) { SetOnDesktop(on); });
  StorePlacement();
}

void TGtkClock::OnDesktop1Click(TObject*) {
  ChoosePlacement(
      *OnDesktop1, [this](bool on) { SetOnDesktop(on); }, *StayOnTop1, [this](bool on) { SetStayOnTop(on); });
  StorePlacement();
}

void TGtkClock::StorePlacement() {
  FSettings.WriteBool(kStayOnTop, StayOnTop1->Checked());
  FSettings.WriteBool(kOnDesktop, OnDesktop1->Checked());
}

void TGtkClock::ApplyPlacement() {
  if (OnDesktop1->Checked())
    SetOnDesktop(true);
  else if (StayOnTop1->Checked())
    SetStayOnTop(true);
}

void TGtkClock::BringIntoView() {
  KeepWithinReach();
  if (OnDesktop1->Checked()) {
    // Out of sight below the windows: above them for a while, then back.
    gtk_window_set_keep_below(GTK_WINDOW(FWindow), FALSE);
    if (FViewSource != 0) g_source_remove(FViewSource);
    ArmOnce<&TGtkClock::ApplyPlacement, &TGtkClock::FViewSource>(kViewMilliseconds);
  }
  gdk_window_raise(gtk_widget_get_window(FWindow));
}

void TGtkClock::Close() {
  Guard([this] { SavePosition(); });
  gtk_main_quit();
}

// --- The menu and its commands ------------------------------------------------------------------

void TGtkClock::PopupMenu(GdkEventButton* event) {
  if (FMenu) gtk_widget_destroy(FMenu);
  FMenu = BuildMenu(FMenuItems);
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

void TGtkClock::Black1Click(TObject*) {
  const TOptionRow& row = CheckedHandColor(*this);
  FClock.SetHandColor(row.Value);
  FSettings.WriteInt(kHandColor, row.Code);
}

void TGtkClock::N801Click(TObject*) {
  const TOptionRow& row = CheckedTransparency(*this);
  LayeredForm1.SetAlphaBlendValue(uint8_t(row.Value));
  FTargetAlpha = int32_t(row.Value);
  FSettings.WriteInt(kTransparency, row.Code);
}

void TGtkClock::est1Click(TObject*) { Close(); }

void TGtkClock::GlassEffect1Click(TObject*) {
  FClock.SetGlass(GlassEffect1->Checked());
  FSettings.WriteBool(kGlass, GlassEffect1->Checked());
}

void TGtkClock::Autostart1Click(TObject*) { SetAutostart(Autostart1->Checked()); }

void TGtkClock::SetAutostart(bool Enable) {
  const bool exists = FAutostart.Exists();
  if (Enable && !exists)
    FAutostart.Write(FProgramPath);
  else if (!Enable && exists)
    FAutostart.Remove();
}

// The user's default handler for https addresses; a failure is not reported.
void TGtkClock::Lumidal1Click(TObject*) {
  GError* error = nullptr;
  gtk_show_uri_on_window(GTK_WINDOW(FWindow), kProductWebPage.c_str(), GDK_CURRENT_TIME, &error);
  g_clear_error(&error);
}
