#pragma once
// The clock's behaviour, written once for every platform: start-up over the stored settings, the
// menu commands, the placement modes, the tick, the intro, the place kept within reach and stored,
// and the display's scale. Each shell (TForm1 on Windows, TGtkClock on Linux) owns one and calls
// it from its events, one line each; the controller answers through its ports: the window
// (app/ClockWindowPort.h), the settings and the autostart entry (settings/SettingsPort.h).
//
// It acts on the drawing (TClockDial: glass, colours, scale) and on the frame composition
// (TLayeredFrame: whole-window alpha, frames), which the shell binds to its window, and it reads
// and sets the check marks of the menu items found by name among the components of menuRoot: the
// menu's check marks are the options' state during a run. The handlers keep the names that the
// form stream binds to the items.
//
// Errors are exceptions: a handler that fails leaves the rest of its steps undone and raises to
// the shell's catch boundary, which shows the error.
#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "app/ClockDial.h"
#include "app/ClockWindowPort.h"
#include "base/Product.h"
#include "forms/Components.h"
#include "forms/MenuItem.h"
#include "layered/LayeredFrame.h"
#include "settings/SettingsPort.h"

// Why nobody can see the clock: while any of these holds, no frame is drawn and no tick wakes the
// program. A bit set each.
enum class TConcealment : unsigned {
  Minimised = 1,    // the window minimised, or unmapped by the window manager
  ScreenSaver = 2,  // the screen saver runs
  Locked = 4,       // the session is locked
  DisplayOff = 8,   // the display is off
};

// The web page of the first menu item, opened as a web address: a bare "www...." would first be
// looked for as a file, in the current folder and on the PATH, and a program of that name would
// run instead.
inline const std::string kProductWebPage = std::string("https://") + ProductWebAddress;

class TClockController {
 public:
  TClockController(TClockDial& dial, TLayeredFrame& frame, const TComponent& menuRoot, TClockWindowPort& window,
                   TSettingsPort& settings, TAutostartPort& autostart);

  // The handler of that name as a menu item's OnClick takes it (for a menu read from the form
  // stream into a component of its own); nullptr for a name the controller does not handle.
  const std::any* Method(std::string_view name) const;

  // --- Start and end
  // Reads the settings and applies them: the scale and the first frame, the place, the glass, the
  // placement modes, the hand colour and the transparency (stored at once), Autostart, the second
  // hand, the lock of the place and the size; the fade-in then starts at alpha 0. A stored value of
  // the wrong type ends it at that step.
  void FormCreate();
  // Just before the window is first shown: the stored placement mode.
  void FormShow();
  // The window is going away: its place is stored.
  void FormDestroy();

  // --- Timers
  // The clock's tick: arms the next one for the start of the next second, then pushes a frame.
  // A failure repeated tick after tick raises once, and again only after a tick that succeeded.
  void Timer1Timer();
  // The intro's timer, once.
  void Timer2Timer();
  // The end of a stay above the windows: the chosen placement again.
  void ViewTimerTimer();

  // --- Menu commands (the item's check mark has been toggled before)
  void Black1Click();  // the hand colour items
  void N801Click();    // the transparency items
  void est1Click();    // "Close"
  void GlassEffect1Click();
  void Autostart1Click();
  void Lumidal1Click();  // the web page
  void StayOnTop1Click();
  void OnDesktop1Click();
  void N1001Click();  // the size items
  void SecondHand1Click();
  void LockPosition1Click();

  // --- What the desktop around the clock does
  // A drag has ended, or the session ends: the place is stored, as the program may be ended
  // without "Close" (log-off, shutdown).
  void DragEnded();
  void SessionEnding();
  // The window manager has moved the window on its own (back onto the screen, to another monitor):
  // the place it gave is stored.
  void WindowMoved();
  // The monitors have changed: a clock left on none of them comes back within reach.
  void DisplayChanged();
  // A new desktop (the shell restarted), or a new window under the clock: the chosen placement is
  // applied again. Nothing is stored, as the choice has not changed.
  void DesktopRestarted();
  void WindowRestored();
  // Another start of the program asked for the clock: it comes within reach and to the top of its
  // band; a clock on the desktop comes above the windows for kViewMilliseconds, then goes back.
  void BringIntoView();
  // The display's scale where the clock is (dpi) has changed: the clock is drawn afresh at that
  // scale, never stretched, its top left corner at place.
  void ScaleChanged(int dpi, TPoint place);

  // --- Time and sight
  // The system's time or time zone has changed, or it has woken from sleep: the right time at once
  // and the tick armed for the next second again. Nothing while the clock cannot be seen.
  void TimeChanged();
  // A reason why the clock cannot be seen begins (on) or ends. While any holds, the tick is not
  // armed; when the last ends, the clock shows the right time at once and ticks again.
  void SetConcealed(TConcealment reason, bool on);
  bool Concealed() const { return FConcealment != 0; }

  // The whole-window alpha at which the fade-in ends.
  int32_t TargetAlpha() const { return FTargetAlpha; }

 private:
  TMenuItem& Item(const char* name) const;
  void PlayIntro();
  void ArmNextTick();
  // Today's date as the text shown when the pointer rests on the clock.
  void ShowDate();
  void ShowChangeSoon();
  void ShowAfresh();
  void ApplySize();
  // The frame for the time now, when the clock has its first frame.
  void ShowNow();
  void SetAutostart(bool Enable);
  // StayOnTop and OnDesktop exclude each other. After the menu has toggled `chosen`: when it is
  // now checked, a checked `other` is undone first (and unchecked) and the chosen mode set; when it
  // is now unchecked, the chosen mode is undone. Both choices are then stored.
  void ChoosePlacement(TMenuItem& chosen, void (TClockWindowPort::*setChosen)(bool), TMenuItem& other,
                       void (TClockWindowPort::*setOther)(bool));
  void ApplyPlacement();
  void SavePosition();
  // A clock whose window meets no monitor goes to the top right corner of the primary one.
  void KeepWithinReach();
  void MoveToTopRight();

  TClockDial& FDial;
  TLayeredFrame& FFrame;
  const TComponent& FMenuRoot;
  TClockWindowPort& FWindow;
  TSettingsPort& FSettings;
  TAutostartPort& FAutostart;

  // The whole-window alpha at which the fade-in ends: the checked transparency level.
  int32_t FTargetAlpha = 0;
  // The text of the last tick's error, shown once; empty after a tick that succeeded.
  std::string FTickError;
  unsigned FConcealment = 0;   // TConcealment bits
  int FDisplayDpi = kBaseDpi;  // the display's scale where the clock is
  TTimeOfDay FLastTick;
  std::map<std::string, std::any, std::less<>> FMethods;
};
