/*
 * Tracks the two Ctrl keys of one X display and tells listeners when the pair changes between
 * released and held. The first Listen opens a connection and attaches its descriptor to the GLib
 * main loop. The loop calls ReadEvents, which updates a state per key and hands the combined one
 * to SetHeld. Forgetting the last listener closes the connection and clears the state, so the next
 * Listen starts afresh.
 */
#include "app/gtk/ClickBackKey.h"

#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <glib-unix.h>

#include <memory>
#include <string>
#include <vector>

TClickBackKey& TClickBackKey::Of(const char* displayName) {
  static std::map<std::string, std::unique_ptr<TClickBackKey>> watches;
  std::unique_ptr<TClickBackKey>& watch = watches[displayName ? displayName : ""];
  if (!watch) watch.reset(new TClickBackKey(displayName));
  return *watch;
}

// The callback hears later changes only: a caller that starts while Ctrl is down must read Held()
// for the present state.
int TClickBackKey::Listen(std::function<void(bool held)> changed) {
  if (FListeners.empty()) Open();
  const int number = FNext++;
  FListeners.emplace(number, std::move(changed));
  return number;
}

// A number already forgotten erases nothing, so it cannot close the connection a second time.
void TClickBackKey::Forget(int listener) {
  if (FListeners.erase(listener) != 0 && FListeners.empty()) Close();
}

void TClickBackKey::Open() {
  FDisplay = XOpenDisplay(FDisplayName.c_str());
  if (FDisplay == nullptr) return;
  int event = 0, error = 0, major = 2, minor = 2;
  if (!XQueryExtension(FDisplay, "XInputExtension", &FOpcode, &event, &error) ||
      XIQueryVersion(FDisplay, &major, &minor) != Success) {
    Close();
    return;
  }
  // Every device's raw events: a press comes from the keyboard and from the master device it
  // drives, which the per-key state below takes as one.
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllDevices, int(sizeof bits), bits};
  XISelectEvents(FDisplay, DefaultRootWindow(FDisplay), &mask, 1);
  FKeys[0] = XKeysymToKeycode(FDisplay, XK_Control_L);
  FKeys[1] = XKeysymToKeycode(FDisplay, XK_Control_R);
  // Held already when the watch begins: the keymap says so.
  char keys[32] = {};
  XQueryKeymap(FDisplay, keys);
  // The keymap holds one bit per keycode: keycode 37 is bit 5 of byte 4. Keycode 0 means the
  // keysym is on no key.
  for (int i = 0; i < 2; ++i) FDown[i] = FKeys[i] != 0 && (keys[FKeys[i] / 8] >> (FKeys[i] % 8) & 1);
  FSource = g_unix_fd_add(
      ConnectionNumber(FDisplay), G_IO_IN,
      +[](int, GIOCondition, gpointer self) -> gboolean {
        static_cast<TClickBackKey*>(self)->ReadEvents();
        return G_SOURCE_CONTINUE;
      },
      this);
  XFlush(FDisplay);
  FHeld = FDown[0] || FDown[1];
}

void TClickBackKey::Close() {
  // The source watches the connection's descriptor, so it goes before the display is closed.
  if (FSource != 0) g_source_remove(FSource);
  FSource = 0;
  if (FDisplay) XCloseDisplay(FDisplay);
  FDisplay = nullptr;
  FDown[0] = FDown[1] = FHeld = false;
}

void TClickBackKey::ReadEvents() {
  // Xlib may read several events from the socket at once, and those left in its queue would not
  // make the descriptor readable again.
  while (FDisplay && XPending(FDisplay) > 0) {
    XEvent event;
    XNextEvent(FDisplay, &event);
    XGenericEventCookie* cookie = &event.xcookie;
    if (event.type != GenericEvent || cookie->extension != FOpcode || !XGetEventData(FDisplay, cookie)) continue;
    if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
      const int key = static_cast<const XIRawEvent*>(cookie->data)->detail;
      for (int i = 0; i < 2; ++i)
        if (FKeys[i] != 0 && key == FKeys[i]) FDown[i] = cookie->evtype == XI_RawKeyPress;
    }
    XFreeEventData(FDisplay, cookie);
  }
  // Told once per batch: a press and release read together cancel out.
  SetHeld(FDown[0] || FDown[1]);
}

void TClickBackKey::SetHeld(bool held) {
  if (held == FHeld) return;
  FHeld = held;
  // A listener may forget itself (its clock gone) while it is told.
  std::vector<std::function<void(bool)>> listeners;
  for (const auto& [number, listener] : FListeners) listeners.push_back(listener);
  for (const auto& listener : listeners) listener(held);
}
