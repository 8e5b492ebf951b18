#pragma once
// Window messages as objects see them, window procedures bound to objects, and the catch boundary
// that keeps errors from unwinding through Windows.
#include <windows.h>

#include <exception>
#include <functional>

// One window message; the procedure that handles it sets Result, which goes back to the system.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

using TWndMethod = std::function<void(TMessage&)>;

// Where the catch boundary hands an error: the application object gives its error box
// (TApplication::HandleException) while it exists; without one, an error is written to standard
// error. A test gives its own.
using TErrorSink = std::function<void(const std::exception& error)>;
// Sets the sink and returns the one it replaces.
TErrorSink SetGuardedErrorSink(TErrorSink sink);
void ShowGuardedException(const std::exception& error) noexcept;
void ShowUnknownException() noexcept;

// Runs an event handler or a message handler inside the catch boundary: an error it raises is
// shown in the error box and goes no further, so no exception unwinds through a Windows callback.
template <class F>
void GuardedCall(F&& body) noexcept {
  try {
    body();
  } catch (const std::exception& error) {
    ShowGuardedException(error);
  } catch (...) {
    ShowUnknownException();
  }
}

// Runs handler(message) for a window's message inside the catch boundary: the message's Result when
// the handler took it (returned true), else the system's default handling of the message.
template <class F>
LRESULT HandleOrDefault(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, F&& handler) {
  TMessage message{msg, wParam, lParam, 0};
  bool handled = false;
  GuardedCall([&] { handled = handler(message); });
  return handled ? message.Result : DefWindowProcW(window, msg, wParam, lParam);
}

// Returns a real window procedure that calls `method` (inside the catch boundary) for every
// message and returns its Result. The procedures come from a fixed pool of distinct functions, so
// no executable memory is made; raises Exception when the pool is used up. A procedure whose
// method has been freed hands its messages to DefWindowProc.
WNDPROC MakeObjectInstance(TWndMethod method);
void FreeObjectInstance(WNDPROC procedure);
// How many procedures MakeObjectInstance can hand out at once.
constexpr int kObjectInstanceCount = 32;

// A hidden window of the framework's own, for timers and as the owner of popup menus. The handler
// returns true for the messages it has handled; the others go to DefWindowProc. Message-only
// windows (the default) receive posted and sent messages but are never shown; a popup menu needs
// a top-level owner, hence `messageOnly` false.
class TUtilWindow {
 public:
  using THandler = std::function<bool(TMessage&)>;
  explicit TUtilWindow(THandler handler, bool messageOnly = true);
  ~TUtilWindow();
  TUtilWindow(const TUtilWindow&) = delete;
  TUtilWindow& operator=(const TUtilWindow&) = delete;
  HWND Handle() const { return FHandle; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  THandler FHandler;
  HWND FHandle = nullptr;
};
