#pragma once
// What the controller asks of its shell (TForm1 on Windows, TGtkClock on Linux).
// Places are in screen pixels, but Position, which is the place as stored and given back at the
// next start: for a window sunk into the desktop's icon view on Windows, in that view's coordinates
// (the numbers a window keeps when it is sunk into it again).
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/MonitorPlaces.h"
#include "app/zones/TimeZone.h"
#include "gfx/Geometry.h"

enum class TClockTimer {
  Tick,   // the next frame
  Intro,  // the next step of the intro
  View,   // the end of a stay above the windows (BringIntoView)
};

class TClockWindowPort {
 public:
  virtual ~TClockWindowPort() = default;

  // The window takes the size of the frame's source image, shows its pixels with their own alpha,
  // and gets the frame's first frame.
  virtual void ActivateFrame() = 0;
  virtual TPoint Position() const = 0;
  // The window's outer bounds on the screen; empty while it has no window.
  virtual TRect Bounds() const = 0;
  // Puts the window's top left corner at the screen point.
  virtual void MoveTo(TPoint place) = 0;
  // Gives the window a new side, its top left corner at the screen point, rebuilds the frame's
  // buffers at that size and pushes a frame.
  virtual void Resize(TPoint place, int side) = 0;
  virtual void SetStayOnTop(bool on) = 0;
  // Sinks the window into the desktop, below the other windows, or takes it out.
  virtual void SetOnDesktop(bool on) = 0;
  // Brings the window to the top of its band.
  virtual void Raise() = 0;
  // Puts the window on the screen, in its place and placement, or takes it off.
  virtual void SetVisible(bool on) = 0;
  // Whether pressing and dragging the clock moves it; the menu opens on a right click either way.
  virtual void SetMovable(bool on) = 0;
  // Whether the pointer goes through the window to what lies beneath (no press, menu or hover of
  // the clock's), but while the click-back key (Ctrl) is held where the window system tells the
  // program of it: the shell watches that key only while this is on.
  virtual void SetClickThrough(bool on) = 0;
  virtual void SetHoverText(const std::string& text) = 0;

  // The scale where the window is; 96 is 100 %.
  virtual int Dpi() const = 0;
  // The monitors, each with its stable identity and its bounds, the primary one marked.
  virtual std::vector<TMonitor> Monitors() const = 0;
  // The primary monitor's work area: what its panels, docks and taskbar leave free.
  virtual TRect PrimaryWorkArea() const = 0;
  // Today's date in the user's language and long format.
  virtual std::string LongDate() const = 0;
  // The date (its year, month, day and weekday) in the same format.
  virtual std::string LongDateOf(const TWallTime& date) const = 0;

  // Shows the message in an error box captioned with the product's title, and returns when the
  // box is closed; timers go on meanwhile.
  virtual void ShowError(const std::string& message) = 0;
  // Opens the address with the user's default handler for it; a failure is not reported.
  virtual void OpenWebPage(const std::string& address) = 0;
  // Ends the program's event loop once control gets back to it; the clock is then destroyed.
  virtual void Quit() = 0;
  // Arms the timer to run once after the time, replacing an armed run; StopTimer disarms it.
  virtual void StartTimer(TClockTimer timer, unsigned milliseconds) = 0;
  virtual void StopTimer(TClockTimer timer) = 0;
  // A clock that only runs forward, in milliseconds from any start: the spacing of events, which a
  // change of the wall clock leaves alone.
  virtual uint64_t SteadyMilliseconds() const = 0;
};
