#pragma once
// The clock's behaviour, written once for every platform. Each shell (TForm1 on Windows, TGtkClock
// on Linux) owns one and calls it from its events; the controller answers through its ports: the
// window (app/core/ClockWindowPort.h), the settings and the autostart entry (settings/SettingsPort.h).
//
// It holds the options (app/core/ClockOptions.h): the start reads them from the store through one table
// (kOptionRules: each option's stored name, its codes, its value when none is stored, its menu
// items and how it is applied), a menu command changes them and stores what changed, and the menu's
// check marks show them (ShowOptionsInMenu, when the menu opens and after each command). From them
// it sets the drawing (TClockDial: glass, hand colour, second hand, scale) and the frame composition
// (TLayeredFrame: the whole-window alpha), which the shell binds to its window.
//
// What else it does: the first-run place and the place kept within reach of a monitor; the place
// stored when a drag ends, the window manager moves the clock, the session ends or the clock is
// closed; StayOnTop and OnDesktop, which exclude each other, and the placement applied again on a
// new desktop or window; the tick, armed for the start of the next second (or minute without the
// second hand) and shown once when it fails over and over; the intro, one step a run of its timer;
// the date on hover, renewed when a day begins; the time shown afresh when the system's time or
// zone changes or the clock is seen again; nothing drawn while the clock cannot be seen
// (TConcealment); the clock brought into view by another start; the display's scale and the size.
//
// A clock may be one of several in its program (app/core/ClockSet.h): "New Clock" and "Remove Clock" go
// to its set (app/core/ClockSetPort.h), which knows it by its number; a clock of no set has both
// disabled.
//
// Errors are exceptions: a method that fails leaves the rest of its steps undone and raises to the
// shell's catch boundary, which shows the error.
#include <any>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/core/ClockOptions.h"
#include "app/core/ClockRules.h"
#include "app/core/ClockSetPort.h"
#include "app/core/ClockWindowPort.h"
#include "app/core/Concealment.h"
#include "app/dial/ClockDial.h"
#include "app/zones/TimeZone.h"
#include "forms/Components.h"
#include "forms/MenuItem.h"
#include "layered/LayeredFrame.h"
#include "settings/SettingsPort.h"

class TClockController {
 public:
  // `set` and `number`: the clock's set and its number there (1, the first clock's, when it has
  // none).
  TClockController(TClockDial& dial, TLayeredFrame& frame, TComponent& menuRoot, TClockWindowPort& window,
                   TSettingsPort& settings, TAutostartPort& autostart, TClockSetPort* set = nullptr, int number = 1);

  // One option of the table: how it is stored, shown and applied.
  struct TOptionRule {
    const char* Name;  // its stored name
    std::variant<std::optional<int32_t> TClockOptions::*, bool TClockOptions::*, int32_t TClockOptions::*,
                 std::string TClockOptions::*>
        Field;
    // The value taken when none is stored (for an on/off option 0 or 1); kNoValue: none (the place
    // before one is stored).
    int32_t Absent;
    // An option chosen among rows: their codes and menu items. A stored code of none of them takes
    // the row `Otherwise`, or is refused ("Ungültiger Wert für ...") when Otherwise is negative.
    std::span<const TOptionRow> Rows;
    int Otherwise;
    const char* Item;    // an on/off option's menu item
    bool StoredAtStart;  // written at every start whose reading got past all such options
    // Gives the option to the drawing or the window; nullptr for the placement, which is applied
    // as the window is shown.
    void (TClockController::*Apply)();
    // A text option: whether a stored text is one of its values; another is refused ("Ungültiger
    // Wert für ...") and the option keeps its value when none is stored.
    bool (*ValidText)(const std::string& text) = nullptr;
  };
  static constexpr int32_t kNoValue = INT32_MIN;
  // In the order the start reads them: a value of the wrong type ends the reading there, the rest
  // keeping their design-time values.
  static const TOptionRule kOptionRules[12];

  const TClockOptions& Options() const { return FOptions; }
  int Number() const { return FNumber; }
  // The window's outer bounds on the screen.
  TRect Bounds() const { return FWindow.Bounds(); }
  // Stores every option of the table, and the place when there is one, as the start reads them.
  static void StoreOptions(TSettingsPort& settings, const TClockOptions& options);
  // The handler of kClockHandlers under that name, as a component takes it (a TNotifyEvent);
  // nullptr for a name the clock does not handle.
  const std::any* Handler(std::string_view name) const;

  // --- Start and end
  // Reads the options from the store and applies them: the scale and the first frame, the place
  // (the first-run place when none is stored, within reach), the glass, the hand colour and the
  // transparency (both stored at once), the second hand, the lock of the place and the size; the
  // fade-in then starts at alpha 0. A value of the wrong type is raised after the rest is applied.
  void Start();
  // The window is about to be shown: the stored placement, applied and stored.
  void WindowShowing();
  // The window is going away: its place is stored (unless the clock was removed).
  void WindowClosing();
  // The set has forgotten the clock's values and is closing it: its timers stop, and nothing more
  // is stored.
  void Removed();

  // --- Timers
  // The clock's tick: arms the next one, then pushes a frame. A failure repeated tick after tick
  // raises once, and again only after a tick that succeeded.
  void Tick();
  // One step of the intro, each run of its timer.
  void IntroStep();
  // The end of a stay above the windows: the chosen placement again.
  void EndView();

  // --- Menu commands
  void ChooseHandColor(int32_t code);
  void ChooseTransparency(int32_t code);
  void ChooseSize(int32_t percent);
  void ChooseGlass(bool on);
  void ChooseStayOnTop(bool on);
  void ChooseOnDesktop(bool on);
  void ChooseSecondHand(bool on);
  void ChooseLockPosition(bool on);
  void ChooseHideForFullScreen(bool on);
  // The zone by its IANA name; "": the local time.
  void ChooseTimeZone(const std::string& iana);
  void ChooseAutostart(bool on);
  void OpenWebPage();
  // Another clock beside this one (app/core/ClockSet.h), or this one closed for good.
  void NewClock();
  void RemoveClock();
  // The options a clock opened by "New Clock" on this one starts with: this clock's, in the local
  // time, at a place beside it on its monitor away from the `taken` places where it can be.
  TClockOptions NewClockOptions(std::span<const TRect> taken) const;
  // Ends the program, with all its clocks.
  void Close();
  // The check marks of the menu's items show the options (and whether an autostart entry exists,
  // which another clock may have changed); "New Clock" and "Remove Clock" are enabled where the set
  // allows them.
  void ShowOptionsInMenu();

  // --- What the desktop around the clock does
  // A drag has ended, the window manager has moved the window on its own (back onto the screen,
  // to another monitor), or the session ends: the place is stored, as the program may be ended
  // without "Close" (log-off, shutdown).
  void DragEnded();
  void WindowMoved();
  void SessionEnding();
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
  // and the tick armed again; within a second of the last such frame, when that second is up (a
  // clock stepped many times a second costs a frame a second). Nothing while the clock cannot be
  // seen.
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
  // --- The options
  using TField = decltype(TOptionRule::Field);
  static const TOptionRule& RuleOf(TField field);
  // The option from the store into FOptions.
  void ReadOption(const TOptionRule& rule);
  void WriteOption(const TOptionRule& rule) { WriteOption(FSettings, FOptions, rule); }
  static void WriteOption(TSettingsPort& settings, const TClockOptions& options, const TOptionRule& rule);
  // A menu command of an option: it takes the value, which is applied, stored and shown.
  template <class TValue>
  void Choose(TValue TClockOptions::*field, TValue value);
  void ApplyPlace();
  void ApplyGlass();
  void ApplyHandColor();
  void ApplyTransparency();
  void ApplySecondHand();
  void ApplyLockPosition();
  void ApplySize();
  // The clock off the screen, or asleep, as the full-screen window and the options have it.
  void ApplyHideForFullScreen();
  // The dial shows the zone's time and city, and the hover text its date.
  void ApplyTimeZone();
  // The zones offered, under the menu's "Time Zone" after "Local": a submenu per region listing
  // its zones by city, then "UTC". Made once, at the start.
  void AddTimeZoneItems();
  // StayOnTop and OnDesktop exclude each other: the chosen one on undoes the other first; off, it
  // is undone. Both are then stored, StayOnTop first.
  void ChoosePlacement(bool TClockOptions::*chosen, void (TClockWindowPort::*setChosen)(bool),
                       bool TClockOptions::*other, void (TClockWindowPort::*setOther)(bool), bool on);
  void ApplyPlacement();

  // --- Frames and ticks
  // The frame for the time now, when the clock has its first frame.
  void PushFrame();
  // A change of the drawing shows with the next tick, within a second; without the second hand
  // that may be a minute away, and it is pushed at once.
  void PushUnlessSecondHandTicks();
  // The tick armed for the start of the next second, or of the next minute without the second hand.
  void ArmNextTick();
  // The same from the time of day just read (each reading of the local time asks the system
  // whether its zone changed).
  void ArmNextTick(const TTimeOfDay& now);
  // Today's date as the text shown when the pointer rests on the clock.
  void RenewHoverDate();
  // After a time in which ticks may have been missed: the date, the tick and the frame anew.
  void CatchUp();

  void StorePlace();
  // A clock whose window meets no monitor goes to the top right corner of the primary one.
  void KeepWithinReach();
  void MoveToTopRight();

  TClockDial& FDial;
  TLayeredFrame& FFrame;
  TComponent& FMenuRoot;
  TClockWindowPort& FWindow;
  TSettingsPort& FSettings;
  TAutostartPort& FAutostart;
  TClockSetPort* FSet;
  int FNumber;
  bool FRemoved = false;

  TClockOptions FOptions;
  TTimeZone FTimeZone;  // the rules of the zone shown, while one is
  // The menu's item of each zone offered, with the zone's IANA name.
  std::vector<std::pair<TMenuItem*, const char*>> FZoneItems;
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
  // The intro's progress: fade steps taken, then colour steps; done at the end.
  int FFadeSteps = 0;
  size_t FColourSteps = 0;
  bool FIntroDone = false;
  std::map<std::string, std::any, std::less<>> FHandlers;
};

// The handlers the form stream binds by name (its menu items' OnClick, its timers' OnTimer), and
// the controller's command each stands for; Sender is the item or timer that fired. The names are
// the form designer's, kept because the stream binds by them; the behaviour's are the controller's.
struct TClockHandler {
  const char* Name;
  void (*Run)(TClockController& controller, TObject* sender);
};
extern const TClockHandler kClockHandlers[17];
