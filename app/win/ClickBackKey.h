#pragma once
// The key that gives a clock which lets the pointer through its clicks back while it is held: Ctrl,
// either one. A low-level keyboard hook hears it go down and up whichever window has the keyboard;
// it is installed only while a clock listens, so that no key reaches the program while no clock
// lets the pointer through, and no key is polled. The hook runs on the thread that installed it,
// the clocks' one thread.
#include <windows.h>

#include <functional>
#include <map>

class TClickBackKey {
 public:
  // The program's one watch.
  static TClickBackKey& Instance();

  // Calls `changed` with whether the key is held each time that changes; a listener's number, for
  // Forget.
  int Listen(std::function<void(bool held)> changed);
  void Forget(int listener);
  bool Held() const { return FDown[0] || FDown[1]; }

 private:
  TClickBackKey() = default;
  static LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam);
  void KeyChanged(DWORD key, bool down);

  HHOOK FHook = nullptr;
  bool FDown[2] = {};  // the left and the right key
  std::map<int, std::function<void(bool)>> FListeners;
  int FNext = 1;
};
