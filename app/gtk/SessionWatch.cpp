/*
 * Gathers the session's news from a timer descriptor, the X screen saver extension and D-Bus, and
 * passes it on as TimeChanged or Concealed. The D-Bus part is set up in asynchronous steps: each
 * bus, then on the system bus this process's session, then that session's signals. A step that
 * fails leaves out its own notices and the rest go on working. The callbacks hold a bare pointer
 * to the watch, so the destructor has to cancel what is pending and take back each source, filter
 * and subscription.
 */
#include "app/gtk/SessionWatch.h"

#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string_view>

namespace {

// Used in the subscription both as the sender's bus name and as the interface.
constexpr char kScreenSaverName[] = "org.freedesktop.ScreenSaver";
constexpr char kLogin[] = "org.freedesktop.login1";
constexpr char kLoginPath[] = "/org/freedesktop/login1";
// How far ahead the wall clock's watch is set; it is set again should it ever expire.
constexpr time_t kTimeWatchSpan = 365 * 24 * 3600;

}  // namespace

TSessionWatch::TSessionWatch(GdkDisplay* display) : FDisplay(display), FCancellable(g_cancellable_new()) {
  // Only a real-time clock's timer can report that the clock was set. Non-blocking, so that a read
  // with nothing to fetch cannot stall the main loop.
  FTimeFd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (FTimeFd >= 0) {
    ArmTimeWatch();
    FTimeSource = g_unix_fd_add(FTimeFd, G_IO_IN, TimeWatchReady, this);
  }

  // The X screen saver, on X11 only.
  Display* x = GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
  int errorBase = 0;
  // The query also gives the number of the extension's first event, which the server assigns and
  // Filter needs.
  if (x != nullptr && XScreenSaverQueryExtension(x, &FScreenSaverEvent, &errorBase)) {
    XScreenSaverSelectInput(x, DefaultRootWindow(x), ScreenSaverNotifyMask);
    // The notices are for the root window, so the filter is set on no window in particular and
    // sees all X events.
    gdk_window_add_filter(nullptr, Filter, this);
  } else {
    // Tells the destructor that no filter was added.
    FScreenSaverEvent = -1;
  }

  g_bus_get(G_BUS_TYPE_SESSION, FCancellable, SessionBusReady, this);
  g_bus_get(G_BUS_TYPE_SYSTEM, FCancellable, SystemBusReady, this);
}

TSessionWatch::~TSessionWatch() {
  // A call still pending completes later with a cancelled error, when the watch is gone. Its
  // callback then gets null and must return before it touches `data`.
  g_cancellable_cancel(FCancellable);
  g_object_unref(FCancellable);
  if (FSessionBus) {
    g_dbus_connection_signal_unsubscribe(FSessionBus, FSessionSignal);
    g_object_unref(FSessionBus);
  }
  if (FSystemBus) {
    // An id is still 0 where its step never came, such as Lock and Unlock when no session was
    // found.
    for (guint id : {FLockSignal, FUnlockSignal, FSleepSignal})
      if (id != 0) g_dbus_connection_signal_unsubscribe(FSystemBus, id);
    g_object_unref(FSystemBus);
  }
  if (FScreenSaverEvent >= 0) gdk_window_remove_filter(nullptr, Filter, this);
  // The source goes before its descriptor is closed, so the main loop never polls a closed one.
  if (FTimeSource != 0) g_source_remove(FTimeSource);
  if (FTimeFd >= 0) close(FTimeFd);
}

// Cancelling on a set clock works only with an absolute expiry, so this is the present time plus
// 365 days (31,536,000 seconds). When the clock is set, the descriptor becomes readable and the
// read fails with ECANCELED.
void TSessionWatch::ArmTimeWatch() {
  itimerspec at{};
  clock_gettime(CLOCK_REALTIME, &at.it_value);
  at.it_value.tv_sec += kTimeWatchSpan;
  timerfd_settime(FTimeFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr);
}

gboolean TSessionWatch::TimeWatchReady(gint fd, GIOCondition, gpointer data) {
  auto self = static_cast<TSessionWatch*>(data);
  uint64_t expirations = 0;
  // ECANCELED: the wall clock was set (by hand, by NTP's step, on resuming from sleep).
  const bool set = read(fd, &expirations, sizeof expirations) < 0 && errno == ECANCELED;
  // `set` is worked out first, as the calls in here may change errno. The timer is armed again
  // after an expiry too, which by itself is no change of time.
  self->ArmTimeWatch();
  if (set) self->TimeChanged();
  return G_SOURCE_CONTINUE;
}

GdkFilterReturn TSessionWatch::Filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto self = static_cast<TSessionWatch*>(data);
  const XEvent* event = static_cast<const XEvent*>(xevent);
  // Extension events are numbered from the server's base. The state On begins the concealment; Off
  // and Disabled end it.
  if (event->type == self->FScreenSaverEvent + ScreenSaverNotify) {
    const auto notify = reinterpret_cast<const XScreenSaverNotifyEvent*>(event);
    // Cycle: the saver changes its picture, and stays on.
    if (notify->state != ScreenSaverCycle) self->Concealed(TConcealment::ScreenSaver, notify->state == ScreenSaverOn);
  }
  // The event is only watched, and GDK still handles it.
  return GDK_FILTER_CONTINUE;
}

void TSessionWatch::SessionBusReady(GObject*, GAsyncResult* result, gpointer data) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (bus == nullptr) return;  // no session bus (or the watch is gone: cancelled)
  auto self = static_cast<TSessionWatch*>(data);
  self->FSessionBus = bus;
  // Only the owner of the screen saver's name is heard.
  self->FSessionSignal =
      g_dbus_connection_signal_subscribe(bus, kScreenSaverName, kScreenSaverName, "ActiveChanged", nullptr, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, BusSignal, self, nullptr);
}

void TSessionWatch::SystemBusReady(GObject*, GAsyncResult* result, gpointer data) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (bus == nullptr) return;
  auto self = static_cast<TSessionWatch*>(data);
  self->FSystemBus = bus;
  self->FSleepSignal =
      g_dbus_connection_signal_subscribe(bus, kLogin, "org.freedesktop.login1.Manager", "PrepareForSleep", kLoginPath,
                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, BusSignal, self, nullptr);
  // This process's session, whose Lock and Unlock are the screen's.
  g_dbus_connection_call(bus, kLogin, kLoginPath, "org.freedesktop.login1.Manager", "GetSessionByPID",
                         g_variant_new("(u)", guint32(getpid())), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1,
                         self->FCancellable, SessionFound, self);
}

void TSessionWatch::SessionFound(GObject* source, GAsyncResult* result, gpointer data) {
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (reply == nullptr) return;  // not in a logind session (or the watch is gone)
  auto self = static_cast<TSessionWatch*>(data);
  const gchar* path = nullptr;
  // "&o" borrows the path from the reply, which is therefore released only after both
  // subscriptions are made.
  g_variant_get(reply, "(&o)", &path);
  // Bound to this session's object path, so that the locking of another user's session is not
  // heard. Each id goes into the field the destructor reads.
  for (auto [signal, id] : {std::pair{"Lock", &self->FLockSignal}, std::pair{"Unlock", &self->FUnlockSignal}})
    *id = g_dbus_connection_signal_subscribe(self->FSystemBus, kLogin, "org.freedesktop.login1.Session", signal, path,
                                             nullptr, G_DBUS_SIGNAL_FLAGS_NONE, BusSignal, self, nullptr);
  g_variant_unref(reply);
}

// Serves the subscriptions of both buses. The signal's name is enough to tell them apart, as each
// subscription already fixes sender and interface.
void TSessionWatch::BusSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                              GVariant* parameters, gpointer data) {
  auto self = static_cast<TSessionWatch*>(data);
  const std::string_view name = signal;
  // The type is checked first, because g_variant_get requires the value to match its format.
  if (name == "ActiveChanged" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
    gboolean active = FALSE;
    g_variant_get(parameters, "(b)", &active);
    // The same reason as the X notice gives, so one saver may be reported through both ways.
    self->Concealed(TConcealment::ScreenSaver, active);
  } else if (name == "Lock" || name == "Unlock") {
    self->Concealed(TConcealment::Locked, name == "Lock");
  } else if (name == "PrepareForSleep" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
    gboolean sleeping = FALSE;
    g_variant_get(parameters, "(b)", &sleeping);
    // The signal comes with true before the sleep and false after it. A resume may also reach
    // TimeWatchReady, so TimeChanged can come twice for it.
    if (!sleeping) self->TimeChanged();  // awake again
  }
}
