#pragma once
// Watches what the system tells the clock beyond its own window: the wall clock set or stepped (a resume
// from sleep sets it too), the X screen saver on and off (the MIT-SCREEN-SAVER extension), and,
// where a bus offers them, the session's screen saver (org.freedesktop.ScreenSaver's
// ActiveChanged), its lock (logind's Lock and Unlock) and the resume from sleep (logind's
// PrepareForSleep). A bus or an extension that is not there is no error: its part stays silent.
#include <gtk/gtk.h>

#include <functional>

#include "app/core/Concealment.h"

class TSessionWatch {
 public:
  explicit TSessionWatch(GdkDisplay* display);
  ~TSessionWatch();
  TSessionWatch(const TSessionWatch&) = delete;
  TSessionWatch& operator=(const TSessionWatch&) = delete;

  std::function<void()> OnTimeChanged;
  std::function<void(TConcealment reason, bool on)> OnConcealed;

 private:
  // Arms a timer of the wall clock that never expires and is cancelled whenever the clock is set.
  void ArmTimeWatch();
  static gboolean TimeWatchReady(gint fd, GIOCondition condition, gpointer data);
  static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent* event, gpointer data);
  static void SessionBusReady(GObject* source, GAsyncResult* result, gpointer data);
  static void SystemBusReady(GObject* source, GAsyncResult* result, gpointer data);
  static void SessionFound(GObject* source, GAsyncResult* result, gpointer data);
  static void BusSignal(GDBusConnection* connection, const gchar* sender, const gchar* path, const gchar* interface,
                        const gchar* signal, GVariant* parameters, gpointer data);
  void Concealed(TConcealment reason, bool on) {
    if (OnConcealed) OnConcealed(reason, on);
  }
  void TimeChanged() {
    if (OnTimeChanged) OnTimeChanged();
  }

  GdkDisplay* FDisplay;
  int FTimeFd = -1;
  guint FTimeSource = 0;
  int FScreenSaverEvent = -1;  // the extension's first event number; -1 without it
  GCancellable* FCancellable;
  GDBusConnection* FSessionBus = nullptr;
  GDBusConnection* FSystemBus = nullptr;
  guint FSessionSignal = 0, FLockSignal = 0, FUnlockSignal = 0, FSleepSignal = 0;
};
