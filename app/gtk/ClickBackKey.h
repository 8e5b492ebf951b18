#pragma once
// The key that gives a clock which lets the pointer through its clicks back while it is held: Ctrl,
// either one. On X11 the program hears it go down and up whichever window has the keyboard, from
// XInput2's raw key events on the root window, on a connection of its own that is open only while
// a clock listens: nothing wakes the program for keys while no clock lets the pointer through, and
// no key is polled. A Wayland compositor gives a client the keys of its own focused surfaces alone,
// so there the key is not heard, and another start of the program is the way back.
#include <functional>
#include <map>
#include <string>

#include <X11/Xlib.h>
#include <glib.h>

class TClickBackKey {
 public:
  // The program's one watch of the X display named (GDK's); it watches while anyone listens.
  static TClickBackKey& Of(const char* displayName);

  // Calls `changed` with whether the key is held each time that changes; a listener's number, for
  // Forget. Where the key cannot be heard (no XInput2) it is never held.
  int Listen(std::function<void(bool held)> changed);
  void Forget(int listener);
  bool Held() const { return FHeld; }

 private:
  explicit TClickBackKey(const char* displayName) : FDisplayName(displayName ? displayName : "") {}
  void Open();
  void Close();
  // Takes every event the server has sent, and tells the listeners when the key's state changed.
  void ReadEvents();
  void SetHeld(bool held);

  std::string FDisplayName;
  Display* FDisplay = nullptr;
  int FOpcode = 0;  // XInputExtension's major opcode
  KeyCode FKeys[2] = {};
  bool FDown[2] = {};
  bool FHeld = false;
  guint FSource = 0;
  std::map<int, std::function<void(bool)>> FListeners;
  int FNext = 1;
};
