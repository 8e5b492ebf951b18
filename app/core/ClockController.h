#pragma once
#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/ClockOptions.h"
#include "app/core/ClockRules.h"
#include "app/core/ClockSetPort.h"
#include "app/core/ClockWindowPort.h"
#include "app/core/Concealment.h"
#include "app/core/MonitorPlaces.h"
#include "app/core/OptionTable.h"
#include "app/dial/ClockDial.h"
#include "app/zones/TimeZone.h"
#include "forms/Components.h"
#include "forms/MenuItem.h"
#include "layered/LayeredFrame.h"
#include "settings/SettingNames.h"
#include "settings/SettingsPort.h"

// The clock's behaviour: it reads the options from the store and writes them back through one table
// (kOptionRules), and gives them to the drawing and the frame composition, which the shell binds to
// its window. Each shell (TForm1 on Windows, TGtkClock on Linux) owns one per clock and
//   1. makes it, then binds the menu's and the timers' handlers by name (Handler);
//   2. calls Start, then WindowShowing as the window is shown;
//   3. passes on its timers, its menu (ShowOptionsInMenu as the menu opens) and the desktop's events;
//   4. calls WindowClosing as the window goes; the set calls Removed instead for a clock removed.
// Errors are exceptions: a method that fails leaves the rest of its steps undone and raises to the
// shell's catch boundary, which shows the error.
class TClockController {
 public:
  // `number`: the clock's number in `set`; 1, the first clock's, when it has none.
  TClockController(TClockDial& dial, TLayeredFrame& frame, TComponent& menuRoot, TClockWindowPort& window,
                   TSettingsPort& settings, TAutostartPort& autostart, TClockSetPort* set = nullptr, int number = 1);

  // In the order the start reads them: a value of the wrong type ends the reading there, the rest
  // keeping their design-time values. Defined below the class.
  static const TOptionRule kOptionRules[];

  const TClockOptions& Options() const { return FOptions; }
  int Number() const { return FNumber; }
  TRect Bounds() const { return FWindow.Bounds(); }
  // Stores every option of the table, and the place when there is one, as the start reads them.
  static void StoreOptions(TSettingsPort& settings, const TClockOptions& options);
  // The handler of kClockHandlers under that name, as a component takes it (a TNotifyEvent);
  // nullptr for a name the clock does not handle.
  const std::any* Handler(std::string_view name) const;

  // Reads the options from the store and applies them in the table's order after the scale and the
  // first frame (no stored place: the first-run place); the fade-in then starts at alpha 0. A value
  // of the wrong type is raised after the options read before it are applied.
  void Start();
  // The window is about to be shown: applies the stored placement and stores it.
  void WindowShowing();
  // The window is going away: stores its place (unless the clock was removed).
  void WindowClosing();
  // The set has forgotten the clock's values and is closing it: its timers stop, and nothing more
  // is stored.
  void Removed();

  // The clock's tick: arms the next one, then pushes a frame. A failure repeated tick after tick
  // raises once, and again only after a tick that succeeded.
  void Tick();
  // Takes the intro's next step; each run of its timer takes one.
  void IntroStep();
  // Ends a stay above the windows: the chosen placement is applied again.
  void EndView();

  void ChooseHandColor(int32_t code);
  void ChooseTransparency(int32_t code);
  void ChooseSize(int32_t percent);
  void ChooseGlass(bool on);
  void ChooseStayOnTop(bool on);
  void ChooseOnDesktop(bool on);
  void ChooseSecondHand(bool on);
  void ChooseLockPosition(bool on);
  void ChooseClickThrough(bool on);
  void ChooseHideForFullScreen(bool on);
  // Chooses the zone by its IANA name; "" chooses the local time.
  void ChooseTimeZone(const std::string& iana);
  void ChooseAutostart(bool on);
  void OpenWebPage();
  // Opens another clock beside this one (app/core/ClockSet.h), or closes this one for good.
  void NewClock();
  void RemoveClock();
  // The options a clock opened by "New Clock" on this one starts with: this clock's, in the local
  // time, at a place beside it on its monitor away from the `taken` places where it can be.
  TClockOptions NewClockOptions(std::span<const TRect> taken) const;
  // Ends the program, with all its clocks.
  void Close();
  // Sets the menu's check marks from the options and from whether an autostart entry exists (which
  // another clock may have changed), and enables "New Clock" and "Remove Clock" where the set allows
  // them: a clock of no set has both disabled, the first clock "Remove Clock".
  void ShowOptionsInMenu();

  // A drag has ended, the window manager has moved the window on its own (back onto the screen,
  // to another monitor), or the session ends: the place is stored, as the program may be ended
  // without "Close" (log-off, shutdown). The place is stored as PosLeft and PosTop, and as the
  // place on its monitor for the monitor layout of now (MonitorPlaces, app/core/MonitorPlaces.h).
  // While the clock is on its fallback place (its monitor away) only a drag is a new choice: the
  // other two, and the close, leave the stored places as they are.
  void DragEnded();
  void WindowMoved();
  void SessionEnding();
  // The monitors have changed: the clock goes to its stored place for the layout of now where one
  // fits (its monitor back); else a clock left on no monitor comes back within reach, and until it
  // is dragged its place is a fallback, never stored.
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

  // The system's time or zone has changed, or it woke from sleep: shows the right time and arms the
  // tick again, at once or, within a second of the last such frame, once that second is up (a clock
  // stepped many times a second costs a frame a second). Nothing while the clock cannot be seen.
  void TimeChanged();
  // A reason why the clock cannot be seen begins (on) or ends. While any holds, the tick is not
  // armed; when the last ends, the clock shows the right time at once and ticks again.
  void SetConcealed(TConcealment reason, bool on);
  bool Concealed() const { return FConcealment != 0; }
  // A full-screen window has become the active window on the clock's monitor (covered), or no
  // longer is. With "Hide for Full Screen" the clock leaves the screen meanwhile; without it a
  // clock kept above the windows stays in sight, and any other is covered. Either way a clock out
  // of sight sleeps; back, it is where it was, in its placement, with the right time.
  void FullScreenChanged(bool covered);

  // The whole-window alpha at which the fade-in ends: the chosen transparency's.
  int32_t TargetAlpha() const;

 private:
  // A menu command of an option: the option takes the value, which is applied, stored and shown.
  template <class TValue>
  void Choose(TValue TClockOptions::*field, TValue value);
  // The time zone option's values: the zones offered whose rules the system has.
  static bool KnownTimeZone(const std::string& iana);
  void ApplyPlace();
  void ApplyGlass();
  void ApplyHandColor();
  void ApplyTransparency();
  void ApplySecondHand();
  void ApplyLockPosition();
  void ApplyClickThrough();
  void ApplySize();
  // Takes the clock off the screen or lets it sleep, or brings it back, as the full-screen window
  // and the options have it.
  void ApplyHideForFullScreen();
  // Gives the dial the zone's rules and its city; the local time where there is no zone or the
  // system has no rules for it.
  void ApplyTimeZone();
  // Adds the zones offered (AddZoneItems) under the menu's "Time Zone", after "Local"; once, at the start.
  void AddTimeZoneItems();
  // StayOnTop and OnDesktop exclude each other: the chosen one on undoes the other first; off, it
  // is undone. Both are then stored, StayOnTop first.
  void ChoosePlacement(bool TClockOptions::*chosen, void (TClockWindowPort::*setChosen)(bool),
                       bool TClockOptions::*other, void (TClockWindowPort::*setOther)(bool), bool on);
  void ApplyPlacement();

  // Pushes the frame for the time now, once the clock has its first frame.
  void PushFrame();
  // A change of the drawing shows with the next tick, within a second; without the second hand
  // that may be a minute away, so the frame is pushed at once.
  void PushUnlessSecondHandTicks();
  // Arms the tick for the start of the next second, or of the next minute without the second hand.
  void ArmNextTick();
  // Does the same from the time of day just read, sparing a second reading: each reading of the
  // local time asks the system whether its zone changed.
  void ArmNextTick(const TTimeOfDay& now);
  // Sets the text shown when the pointer rests on the clock to today's date in the zone shown: the
  // local date alone, or the city and the zone's date.
  void RenewHoverDate();
  // After a time in which ticks may have been missed, renews the date, the tick and the frame.
  void CatchUp();

  void StorePlace();
  // A clock whose window meets no monitor goes to the top right corner of the primary one, a
  // fallback place.
  void KeepWithinReach();
  void MoveToTopRight();
  // The place stored for the monitors of now, where one fits; the clock goes there and is no longer
  // on a fallback place. False, nothing moved, where none fits.
  bool MoveToStoredPlace();
  // The clock is on a fallback place (FFallbackPlace) while its stored one cannot be shown.
  void SetFallback();
  std::vector<TMonitor> CurrentMonitors() const;

  TClockDial& FDial;
  TLayeredFrame& FFrame;
  TComponent& FMenuRoot;
  TClockWindowPort& FWindow;
  TSettingsPort& FSettings;
  TAutostartPort& FAutostart;
  TClockSetPort* FSet;
  int FNumber;
  bool FRemoved = false;
  TLayoutPlaces FPlaces;      // the most recent layout first
  std::string FStoredPlaces;  // the text stored, as read or last written
  // Whether the clock is on a fallback place, where the program put it, not the user, and where.
  bool FFallback = false;
  TPoint FFallbackPlace;
  std::vector<TMonitor> FSeenMonitors;  // the monitors as the last placement saw them

  TClockOptions FOptions;
  TTimeZone FTimeZone;                                         // the rules of the zone shown, while one is
  std::vector<std::pair<TMenuItem*, const char*>> FZoneItems;  // each zone's item and IANA name
  // The text of the last tick's error, shown once; empty after a tick that succeeded.
  std::string FTickError;
  unsigned FConcealment = 0;   // TConcealment bits
  int FDisplayDpi = kBaseDpi;  // the display's scale where the clock is
  TTimeOfDay FLastTick;
  // When the time was last shown afresh (SteadyMilliseconds), and whether the next tick is to do it.
  std::optional<uint64_t> FLastCatchUp;
  bool FCatchUpDue = false;
  bool FFullScreen = false;  // a full-screen window is the active window on the clock's monitor
  bool FHidden = false;      // the window is off the screen for it
  int FFadeSteps = 0;
  size_t FColourSteps = 0;
  bool FIntroDone = false;
  std::map<std::string, std::any, std::less<>> FHandlers;
};

// A stored code of none of them gives black.
inline constexpr TOptionRow kHandColors[] = {
    {"Black1", 0xFF000000, 0}, {"Gray1", 0xFF7F7F7F, 1}, {"White1", 0xFFFFFFFF, 2},
    {"Green1", 0xFF00FF00, 3}, {"Blue1", 0xFF0000FF, 4},
};

// Whole-window alpha by transparency level (the caption names how much of the desktop shows
// through); a stored code of none of them gives "0 %".
inline constexpr TOptionRow kTransparencies[] = {
    {"N01", 255, 0}, {"N201", 203, 1}, {"N401", 153, 2}, {"N601", 102, 3}, {"N801", 51, 4},
};

// The size in percent, which is also its stored code; a stored code of none of them is refused.
inline constexpr TOptionRow kSizes[] = {
    {"N751", 75, 75}, {"N1001", 100, 100}, {"N1251", 125, 125}, {"N1501", 150, 150}, {"N2001", 200, 200},
};

// Defined outside the class so that the compiler counts the rows; the initialiser is in the class's
// scope, which lets the rows name the private Apply functions. Left and Top share ApplyPlace, which
// the start runs once for both. Autostart has no stored name: the autostart entry keeps it, and the
// table only shows it in the menu.
inline constexpr TOptionRule TClockController::kOptionRules[] = {
    {.Name = kPosLeft, .Field = &TClockOptions::Left, .Absent = kNoValue, .Apply = &TClockController::ApplyPlace},
    {.Name = kPosTop, .Field = &TClockOptions::Top, .Apply = &TClockController::ApplyPlace},
    {.Name = kGlass,
     .Field = &TClockOptions::Glass,
     .Absent = 1,
     .Item = "GlassEffect1",
     .Apply = &TClockController::ApplyGlass},
    {.Name = kStayOnTop, .Field = &TClockOptions::StayOnTop, .Item = "StayOnTop1"},
    {.Name = kOnDesktop, .Field = &TClockOptions::OnDesktop, .Absent = 1, .Item = "OnDesktop1"},
    {.Name = kHandColor,
     .Field = &TClockOptions::HandColor,
     .Rows = kHandColors,
     .StoredAtStart = true,
     .Apply = &TClockController::ApplyHandColor},
    {.Name = kTransparency,
     .Field = &TClockOptions::Transparency,
     .Absent = 1,
     .Rows = kTransparencies,
     .StoredAtStart = true,
     .Apply = &TClockController::ApplyTransparency},
    {.Name = kSecondHand,
     .Field = &TClockOptions::SecondHand,
     .Absent = 1,
     .Item = "SecondHand1",
     .Apply = &TClockController::ApplySecondHand},
    {.Name = kLockPosition,
     .Field = &TClockOptions::LockPosition,
     .Item = "LockPosition1",
     .Apply = &TClockController::ApplyLockPosition},
    {.Name = kClickThrough,
     .Field = &TClockOptions::ClickThrough,
     .Item = "ClickThrough1",
     .Apply = &TClockController::ApplyClickThrough},
    {.Name = kSize,
     .Field = &TClockOptions::Size,
     .Absent = 100,
     .Rows = kSizes,
     .Otherwise = -1,
     .Apply = &TClockController::ApplySize},
    {.Name = kHideForFullScreen,
     .Field = &TClockOptions::HideForFullScreen,
     .Item = "HideForFullScreen1",
     .Apply = &TClockController::ApplyHideForFullScreen},
    {.Name = kTimeZone,
     .Field = &TClockOptions::TimeZone,
     .Item = "Local1",
     .Apply = &TClockController::ApplyTimeZone,
     .ValidText = &KnownTimeZone},
    {.Field = &TClockOptions::Autostart, .Item = "Autostart1"},
};

// The handlers the form stream binds by name (menu items' OnClick, timers' OnTimer), each running a
// controller command; Sender is the item or timer that fired. The names are the form designer's, as
// the stream binds by them.
struct TClockHandler {
  const char* Name;
  void (*Run)(TClockController& controller, TObject* sender);
};
extern const std::span<const TClockHandler> kClockHandlers;
