#include "app/core/ClockController.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "app/core/ClockMenu.h"
#include "app/zones/ZoneTable.h"
#include "base/Product.h"
#include "base/SettingMessages.h"

namespace {

const TClockHandler kHandlerRows[] = {
    {"Timer1Timer", [](TClockController& c, TObject*) { c.Tick(); }},
    {"Timer2Timer", [](TClockController& c, TObject*) { c.IntroStep(); }},
    {"Black1Click", [](TClockController& c, TObject* sender) { c.ChooseHandColor(CodeOfItem(kHandColors, sender)); }},
    {"N801Click",
     [](TClockController& c, TObject* sender) { c.ChooseTransparency(CodeOfItem(kTransparencies, sender)); }},
    {"N1001Click", [](TClockController& c, TObject* sender) { c.ChooseSize(CodeOfItem(kSizes, sender)); }},
    {"GlassEffect1Click", [](TClockController& c, TObject*) { c.ChooseGlass(!c.Options().Glass); }},
    {"StayOnTop1Click", [](TClockController& c, TObject*) { c.ChooseStayOnTop(!c.Options().StayOnTop); }},
    {"OnDesktop1Click", [](TClockController& c, TObject*) { c.ChooseOnDesktop(!c.Options().OnDesktop); }},
    {"SecondHand1Click", [](TClockController& c, TObject*) { c.ChooseSecondHand(!c.Options().SecondHand); }},
    {"LockPosition1Click", [](TClockController& c, TObject*) { c.ChooseLockPosition(!c.Options().LockPosition); }},
    {"ClickThrough1Click", [](TClockController& c, TObject*) { c.ChooseClickThrough(!c.Options().ClickThrough); }},
    {"HideForFullScreen1Click",
     [](TClockController& c, TObject*) { c.ChooseHideForFullScreen(!c.Options().HideForFullScreen); }},
    {"Autostart1Click", [](TClockController& c, TObject*) { c.ChooseAutostart(!c.Options().Autostart); }},
    {"Local1Click", [](TClockController& c, TObject*) { c.ChooseTimeZone(""); }},
    {"Lumidal1Click", [](TClockController& c, TObject*) { c.OpenWebPage(); }},
    {"NewClock1Click", [](TClockController& c, TObject*) { c.NewClock(); }},
    {"RemoveClock1Click", [](TClockController& c, TObject*) { c.RemoveClock(); }},
    {"est1Click", [](TClockController& c, TObject*) { c.Close(); }},
};

}  // namespace

const std::span<const TClockHandler> kClockHandlers = kHandlerRows;

TClockController::TClockController(TClockDial& dial, TLayeredFrame& frame, TComponent& menuRoot,
                                   TClockWindowPort& window, TSettingsPort& settings, TAutostartPort& autostart,
                                   TClockSetPort* set, int number)
    : FDial(dial),
      FFrame(frame),
      FMenuRoot(menuRoot),
      FWindow(window),
      FSettings(settings),
      FAutostart(autostart),
      FSet(set),
      FNumber(number) {
  for (const TClockHandler& handler : kClockHandlers)
    FHandlers[handler.Name] =
        std::any(TNotifyEvent([this, run = handler.Run](TObject* sender) { run(*this, sender); }));
}

const std::any* TClockController::Handler(std::string_view name) const {
  auto found = FHandlers.find(name);
  return found == FHandlers.end() ? nullptr : &found->second;
}

int32_t TClockController::TargetAlpha() const {
  const TOptionRow* row = RowOfCode(kTransparencies, FOptions.Transparency);
  return int32_t(row ? row->Value : kTransparencies[0].Value);
}

// --- The options --------------------------------------------------------------------------------

bool TClockController::KnownTimeZone(const std::string& iana) { return TTimeZone().Load(iana); }

void TClockController::StoreOptions(TSettingsPort& settings, const TClockOptions& options) {
  WriteOptions(settings, options, kOptionRules);
}

// An option is written whenever it is chosen, also when it had that value already.
template <class TValue>
void TClockController::Choose(TValue TClockOptions::*field, TValue value) {
  const TOptionRule& rule = RuleOf(kOptionRules, field);
  FOptions.*field = value;
  if (rule.Apply != nullptr) (this->*rule.Apply)();
  WriteOption(FSettings, FOptions, rule);
  ShowOptionsInMenu();
}

void TClockController::ShowOptionsInMenu() {
  FOptions.Autostart = FAutostart.Exists();
  CheckOptionItems(FMenuRoot, FOptions, kOptionRules);
  for (const auto& [item, iana] : FZoneItems) item->SetChecked(FOptions.TimeZone == iana);
  ItemNamed(FMenuRoot, "NewClock1").SetEnabled(FSet != nullptr && FSet->CanAddClock());
  ItemNamed(FMenuRoot, "RemoveClock1").SetEnabled(FSet != nullptr && FNumber != 1);
}

void TClockController::AddTimeZoneItems() {
  if (!FZoneItems.empty()) return;
  AddZoneItems(FMenuRoot, ItemNamed(FMenuRoot, "TimeZone1"), [this](TMenuItem& item, const char* iana) {
    item.SetOnClick([this, iana](TObject*) { ChooseTimeZone(iana); });
    FZoneItems.emplace_back(&item, iana);
  });
}

// --- Start and end ------------------------------------------------------------------------------

void TClockController::Start() {
  // A store that cannot be read is reported and left as it is: the clock starts with the
  // defaults, and its writes leave that store alone (each choice then says it was not stored).
  const std::optional<std::string> problem = FSettings.ReadProblem();
  if (problem) FWindow.ShowError(*problem);
  std::exception_ptr refused;
  const TOptionRule* unread = std::end(kOptionRules);
  for (const TOptionRule& rule : kOptionRules) {
    try {
      ReadOption(FSettings, FOptions, rule);
    } catch (const std::exception&) {
      refused = std::current_exception();
      unread = &rule;
      break;
    }
  }

  // The places per layout complement PosLeft and PosTop: a damaged or wrong-typed value is no
  // place, and is passed over in silence (the next stored place writes it afresh).
  try {
    if (!problem) FStoredPlaces = FSettings.ReadString(kMonitorPlaces);
  } catch (const std::exception&) {
    FStoredPlaces.clear();
  }
  FPlaces = ParseLayoutPlaces(FStoredPlaces);

  // The clock is drawn at the display's scale times the size from the first frame on; at 100 % it
  // takes the form's own images.
  FOptions.Autostart = FAutostart.Exists();
  FDial.SetTextColor(kStartTextColor);
  FDisplayDpi = FWindow.Dpi();
  FDial.SetScale(DrawingDpi(FDisplayDpi, FOptions.Size), FFrame.Bitmap());
  FWindow.ActivateFrame();
  // The options read are applied; those after a refused one keep the drawing's and the window's
  // design-time state (the place too: the form's own).
  void (TClockController::*applied)() = nullptr;
  for (const TOptionRule* rule = kOptionRules; rule != unread; ++rule)
    if (rule->Apply != nullptr && rule->Apply != applied) (this->*(applied = rule->Apply))();
  const auto storedAtStart = [](const TOptionRule& rule) { return rule.StoredAtStart; };
  // The start's own writes are no choice: over a store already reported unreadable they are not
  // tried, and a store that refuses them is reported once, after the clock has its whole menu.
  if (!problem && std::none_of(unread, std::end(kOptionRules), storedAtStart)) {
    try {
      for (const TOptionRule& rule : kOptionRules)
        if (rule.StoredAtStart) WriteOption(FSettings, FOptions, rule);
    } catch (const std::exception&) {
      if (!refused) refused = std::current_exception();
    }
  }
  FFrame.SetAlphaBlendValue(0);
  AddTimeZoneItems();
  ShowOptionsInMenu();
  if (refused) std::rethrow_exception(refused);
}

void TClockController::WindowShowing() {
  RenewHoverDate();
  // Each is applied as if just chosen; both on, which only a store can have, end on the desktop, as
  // choosing OnDesktop turns StayOnTop off.
  if (FOptions.OnDesktop) ChooseOnDesktop(true);
  if (FOptions.StayOnTop) ChooseStayOnTop(true);
}

void TClockController::WindowClosing() { StorePlace(); }

void TClockController::Removed() {
  FRemoved = true;
  for (const TClockTimer timer : {TClockTimer::Tick, TClockTimer::Intro, TClockTimer::View}) FWindow.StopTimer(timer);
}

// PosLeft and PosTop keep the place as an older version reads it; MonitorPlaces the place on its
// monitor in each of the last layouts.
void TClockController::StorePlace() {
  if (FRemoved || FFallback) return;
  const TPoint place = FWindow.Position();
  FOptions.Left = place.X;
  FOptions.Top = place.Y;
  FSettings.WriteInt(kPosLeft, place.X);
  FSettings.WriteInt(kPosTop, place.Y);
  FPlaces = WithPlace(FPlaces, CurrentMonitors(), FWindow.Bounds());
  if (std::string text = FormatLayoutPlaces(FPlaces); text != FStoredPlaces) {
    FSettings.WriteString(kMonitorPlaces, text);
    FStoredPlaces = std::move(text);
  }
}

std::vector<TMonitor> TClockController::CurrentMonitors() const { return WithUniqueIdentities(FWindow.Monitors()); }

// A monitor removed, a laptop undocked, a lower resolution: a stored place on no monitor would
// leave the clock, and its menu, out of reach for good. The place may lie on a monitor of another
// scale than the one the window was made on.
void TClockController::ApplyPlace() {
  FSeenMonitors = CurrentMonitors();
  if (!FOptions.Left) {
    MoveToTopRight();
  } else if (!MoveToStoredPlace()) {
    // A stored place is checked before the window goes there: one far off every monitor (up to the
    // limits of a 32-bit number) goes where any other off-screen place goes, never where the
    // window's edges would overflow.
    const TPoint place{*FOptions.Left, FOptions.Top.value_or(FWindow.Position().Y)};
    const TRect bounds = FWindow.Bounds();
    if (bounds.Width() > 0 &&
        PlaceOutOfReach(place, {bounds.Width(), bounds.Height()}, MonitorRects(CurrentMonitors()))) {
      MoveToTopRight();
      SetFallback();
    } else {
      FWindow.MoveTo(place);
      KeepWithinReach();
      // Places stored for other layouts, none of whose monitors is here: PosLeft and PosTop are no
      // choice for this one either. With none stored (an older version's store) they are, and the
      // place on its monitor is known from them before anything is stored.
      if (!FPlaces.empty())
        SetFallback();
      else if (!FFallback)
        FPlaces = WithPlace({}, FSeenMonitors, FWindow.Bounds());
    }
  }
  if (const int dpi = FWindow.Dpi(); DrawingDpi(dpi, FOptions.Size) != FDial.Dpi()) {
    const TRect bounds = FWindow.Bounds();
    ScaleChanged(dpi, {bounds.Left, bounds.Top});
  }
}

void TClockController::ApplyTimeZone() {
  const bool zoned = !FOptions.TimeZone.empty() && FTimeZone.Load(FOptions.TimeZone);
  FDial.SetTimeZone(zoned ? &FTimeZone : nullptr);
  FDial.SetCity(zoned ? ZoneCity(FOptions.TimeZone) : std::string());
}

void TClockController::ApplyGlass() { FDial.SetGlass(FOptions.Glass); }

void TClockController::ApplyHandColor() {
  FDial.SetHandColor(TColor32::Argb(RowOfCode(kHandColors, FOptions.HandColor)->Value));
}

void TClockController::ApplyTransparency() { FFrame.SetAlphaBlendValue(uint8_t(TargetAlpha())); }

void TClockController::ApplySecondHand() { FDial.SetSecondHand(FOptions.SecondHand); }

void TClockController::ApplyLockPosition() { FWindow.SetMovable(!FOptions.LockPosition); }

void TClockController::ApplyClickThrough() { FWindow.SetClickThrough(FOptions.ClickThrough); }

// Draws the clock afresh at the display's scale times its size, its top left corner where it was,
// and keeps it within reach at its new size.
void TClockController::ApplySize() {
  const int dpi = DrawingDpi(FDisplayDpi, FOptions.Size);
  if (dpi == FDial.Dpi()) return;
  const TRect bounds = FWindow.Bounds();
  FDial.SetScale(dpi, FFrame.Bitmap());
  FWindow.Resize({bounds.Left, bounds.Top}, FFrame.Bitmap().Width());
  KeepWithinReach();
}

// --- Ticks and the intro ------------------------------------------------------------------------

void TClockController::Tick() {
  // A tick that was on its way as the clock went out of sight is dropped, and arms none.
  if (Concealed()) return;
  if (FCatchUpDue) {
    CatchUp();
    return;
  }
  const TTimeOfDay now = FDial.ShownTime();
  // A time of day earlier than the last tick's is a new day (or the clock set back): the date is
  // renewed.
  if (now.Hour * 60 + now.Minute < FLastTick.Hour * 60 + FLastTick.Minute) RenewHoverDate();
  FLastTick = now;
  ArmNextTick(now);
  if (!FFrame.Active()) return;
  try {
    FFrame.UpdateLayered();
    FTickError.clear();
  } catch (const std::exception& error) {
    // A failure that every tick repeats is shown once, not again after each OK, until a tick
    // succeeds.
    if (FTickError == error.what()) return;
    FTickError = error.what();
    throw;
  }
}

// A fixed period of 1000 ms would show each second up to a second late, and as its phase drifts
// against the seconds it would show one second twice and skip the next. Without the second hand
// the clock changes once a minute, and ticks on the minute.
void TClockController::ArmNextTick() { ArmNextTick(FDial.ShownTime()); }

void TClockController::ArmNextTick(const TTimeOfDay& now) {
  FWindow.StartTimer(TClockTimer::Tick, FDial.SecondHand() ? NextTickInterval(now.Millisecond)
                                                           : NextMinuteInterval(now.Second, now.Millisecond));
}

void TClockController::RenewHoverDate() {
  const TTimeZone* zone = FDial.TimeZone();
  FWindow.SetHoverText(zone ? FDial.City() + ": " + FWindow.LongDateOf(zone->WallTime(FDial.Now().Seconds))
                            : FWindow.LongDate());
}

// The steps are the intro's rules (app/core/ClockRules.h): the fade, then the text colours. The
// target is read at each step, so that a level chosen meanwhile is where the fade ends.
void TClockController::IntroStep() {
  FWindow.StopTimer(TClockTimer::Intro);
  if (FIntroDone) return;
  if (FColourSteps == 0 && FFadeSteps < TargetAlpha() / kFadeStep) {
    ++FFadeSteps;
    FFrame.SetAlphaBlendValue(uint8_t(kFadeStep * FFadeSteps));
    FFrame.UpdateLayered();
    FWindow.StartTimer(TClockTimer::Intro, kFadeStepSleep);
    return;
  }
  if (FColourSteps < std::size(kIntroTextColors)) {
    if (FColourSteps == 0) FFrame.SetAlphaBlendValue(uint8_t(TargetAlpha()));
    FDial.SetTextColor(kIntroTextColors[FColourSteps++]);
    FFrame.UpdateLayered();
    FWindow.StartTimer(TClockTimer::Intro, kColorStepSleep);
    return;
  }
  FIntroDone = true;
  FDial.SetTextColor(kFinalTextColor);
  FFrame.UpdateLayered();
}

// --- Menu commands ------------------------------------------------------------------------------

void TClockController::ChooseHandColor(int32_t code) {
  Choose(&TClockOptions::HandColor, RowOfCode(kHandColors, code) ? code : kHandColors[0].Code);
  PushUnlessSecondHandTicks();
}

void TClockController::ChooseTransparency(int32_t code) {
  Choose(&TClockOptions::Transparency, RowOfCode(kTransparencies, code) ? code : kTransparencies[0].Code);
}

void TClockController::ChooseSize(int32_t percent) {
  if (RowOfCode(kSizes, percent) == nullptr) throw Exception(InvalidValueMessage(kSize));
  Choose(&TClockOptions::Size, percent);
}

void TClockController::ChooseGlass(bool on) {
  Choose(&TClockOptions::Glass, on);
  PushUnlessSecondHandTicks();
}

void TClockController::ChooseSecondHand(bool on) {
  Choose(&TClockOptions::SecondHand, on);
  // The hand shows or goes at once, and the ticks follow: every second, or every minute.
  if (Concealed()) return;
  ArmNextTick();
  PushFrame();
}

void TClockController::ChooseLockPosition(bool on) { Choose(&TClockOptions::LockPosition, on); }

void TClockController::ChooseClickThrough(bool on) { Choose(&TClockOptions::ClickThrough, on); }

void TClockController::ChooseHideForFullScreen(bool on) { Choose(&TClockOptions::HideForFullScreen, on); }

// The hands go to the zone's time at once, and the hover text to its date. A name that is not a
// zone offered here stands for the local time.
void TClockController::ChooseTimeZone(const std::string& iana) {
  Choose(&TClockOptions::TimeZone, KnownTimeZone(iana) ? iana : std::string());
  RenewHoverDate();
  if (!Concealed()) PushFrame();
}

// An entry there already (another copy's, say) is left as it is; turning Autostart off removes
// whatever entry stands there.
void TClockController::ChooseAutostart(bool on) {
  FOptions.Autostart = on;
  const bool exists = FAutostart.Exists();
  if (on && !exists)
    FAutostart.Add();
  else if (!on && exists)
    FAutostart.Remove();
  ShowOptionsInMenu();
}

void TClockController::OpenWebPage() { FWindow.OpenWebPage(kProductWebPage); }

void TClockController::NewClock() {
  if (FSet) FSet->AddClockBeside(*this);
}

void TClockController::RemoveClock() {
  if (FSet) FSet->RemoveClock(FNumber);
}

// The place is the stored kind (Position, which may count from the desktop's icon view), moved as
// far as the window's bounds on the screen are.
TClockOptions TClockController::NewClockOptions(std::span<const TRect> taken) const {
  TClockOptions options = FOptions;
  options.TimeZone.clear();
  const TRect bounds = FWindow.Bounds();
  const TPoint beside = PlaceBeside(bounds, MonitorRects(CurrentMonitors()), taken);
  const TPoint position = FWindow.Position();
  options.Left = position.X + beside.X - bounds.Left;
  options.Top = position.Y + beside.Y - bounds.Top;
  return options;
}

void TClockController::Close() { FWindow.Quit(); }

void TClockController::PushUnlessSecondHandTicks() {
  if (!FDial.SecondHand() && !Concealed()) PushFrame();
}

// --- Placement ----------------------------------------------------------------------------------

void TClockController::ChooseStayOnTop(bool on) {
  ChoosePlacement(&TClockOptions::StayOnTop, &TClockWindowPort::SetStayOnTop, &TClockOptions::OnDesktop,
                  &TClockWindowPort::SetOnDesktop, on);
}

void TClockController::ChooseOnDesktop(bool on) {
  ChoosePlacement(&TClockOptions::OnDesktop, &TClockWindowPort::SetOnDesktop, &TClockOptions::StayOnTop,
                  &TClockWindowPort::SetStayOnTop, on);
}

void TClockController::ChoosePlacement(bool TClockOptions::*chosen, void (TClockWindowPort::*setChosen)(bool),
                                       bool TClockOptions::*other, void (TClockWindowPort::*setOther)(bool), bool on) {
  if (on && FOptions.*other) {
    (FWindow.*setOther)(false);
    FOptions.*other = false;
  }
  (FWindow.*setChosen)(on);
  FOptions.*chosen = on;
  FSettings.WriteBool(kStayOnTop, FOptions.StayOnTop);
  FSettings.WriteBool(kOnDesktop, FOptions.OnDesktop);
  ShowOptionsInMenu();
  // A clock kept above the windows is not covered by a full-screen window; any other is.
  ApplyHideForFullScreen();
}

void TClockController::ApplyPlacement() {
  if (FOptions.OnDesktop)
    FWindow.SetOnDesktop(true);
  else if (FOptions.StayOnTop)
    FWindow.SetStayOnTop(true);
}

void TClockController::DesktopRestarted() { ApplyPlacement(); }

// The new window gets its frame whole, the chosen placement, which keeps it top-level until a
// desktop is back, and Click Through.
void TClockController::WindowRestored() {
  if (FFrame.Active()) FFrame.UpdateLayered();
  ApplyPlacement();
  ApplyClickThrough();
}

// Another start of the program asks for the clocks: one that lets the pointer through takes it
// again, as that start is the way back to a clock that cannot be clicked.
void TClockController::BringIntoView() {
  if (FOptions.ClickThrough) ChooseClickThrough(false);
  KeepWithinReach();
  if (FOptions.OnDesktop) {
    FWindow.SetOnDesktop(false);
    FWindow.StartTimer(TClockTimer::View, kViewMilliseconds);
  }
  FWindow.Raise();
}

void TClockController::EndView() {
  FWindow.StopTimer(TClockTimer::View);
  ApplyPlacement();
}

// --- Time and sight -----------------------------------------------------------------------------

void TClockController::PushFrame() {
  if (FFrame.Active()) FFrame.UpdateLayered();
}

void TClockController::TimeChanged() {
  if (Concealed()) return;
  const uint64_t now = FWindow.SteadyMilliseconds();
  if (FLastCatchUp && now - *FLastCatchUp < kCatchUpSpacing) {
    FCatchUpDue = true;
    FWindow.StartTimer(TClockTimer::Tick, unsigned(*FLastCatchUp + kCatchUpSpacing - now));
    return;
  }
  CatchUp();
}

void TClockController::CatchUp() {
  FLastCatchUp = FWindow.SteadyMilliseconds();
  FCatchUpDue = false;
  RenewHoverDate();
  FLastTick = FDial.ShownTime();
  ArmNextTick(FLastTick);
  PushFrame();
}

void TClockController::FullScreenChanged(bool covered) {
  FFullScreen = covered;
  ApplyHideForFullScreen();
}

void TClockController::ApplyHideForFullScreen() {
  const bool hide = FFullScreen && FOptions.HideForFullScreen;
  if (hide != FHidden) {
    FHidden = hide;
    FWindow.SetVisible(!hide);
  }
  SetConcealed(TConcealment::FullScreen, FFullScreen && (hide || !FOptions.StayOnTop));
}

void TClockController::SetConcealed(TConcealment reason, bool on) {
  const bool wasConcealed = Concealed();
  if (on)
    FConcealment |= unsigned(reason);
  else
    FConcealment &= ~unsigned(reason);
  if (Concealed() == wasConcealed) return;
  if (Concealed())
    FWindow.StopTimer(TClockTimer::Tick);
  else
    CatchUp();  // a day may have passed unseen (a screen locked overnight)
}

// --- The place and the display ------------------------------------------------------------------

// A drag that leaves the clock on its fallback place (a click) chooses nothing.
void TClockController::DragEnded() {
  const TRect bounds = FWindow.Bounds();
  if (FFallback && TPoint{bounds.Left, bounds.Top} != FFallbackPlace) FFallback = false;
  StorePlace();
}

// A window manager may move the clock as the monitors change, before the program hears of the change:
// the change is taken first, and a move that only follows it is no choice.
void TClockController::WindowMoved() {
  if (CurrentMonitors() != FSeenMonitors) {
    DisplayChanged();
  } else if (FFallback) {
    SetFallback();  // moved by the window manager, not by the user: still no choice
  } else {
    StorePlace();
  }
}

void TClockController::SessionEnding() { StorePlace(); }

void TClockController::DisplayChanged() {
  FSeenMonitors = CurrentMonitors();
  if (MoveToStoredPlace()) return;
  KeepWithinReach();
  // The clock's monitor is away: where it shows now is no choice.
  if (!FPlaces.empty()) SetFallback();
}

bool TClockController::MoveToStoredPlace() {
  const TRect bounds = FWindow.Bounds();
  if (bounds.Width() <= 0) return false;
  const std::optional<TPoint> place = StoredPlace(FPlaces, CurrentMonitors(), {bounds.Width(), bounds.Height()});
  if (!place) return false;
  if (*place != TPoint{bounds.Left, bounds.Top}) FWindow.MoveTo(*place);
  FFallback = false;
  return true;
}

void TClockController::SetFallback() {
  const TRect bounds = FWindow.Bounds();
  FFallback = true;
  FFallbackPlace = {bounds.Left, bounds.Top};
}

void TClockController::KeepWithinReach() {
  const TRect bounds = FWindow.Bounds();
  if (bounds.Width() > 0 && OutOfReach(bounds, MonitorRects(CurrentMonitors()))) {
    MoveToTopRight();
    SetFallback();
  }
}

void TClockController::MoveToTopRight() {
  const TRect bounds = FWindow.Bounds();
  FWindow.MoveTo(TopRightPlace(FWindow.PrimaryWorkArea(), {bounds.Width(), bounds.Height()}));
}

// The suggested place is the old one scaled, whose size can differ from round(196 x s) by the
// rounding: the frame is never stretched to fit it, the window takes the artwork's side.
void TClockController::ScaleChanged(int dpi, TPoint place) {
  FDisplayDpi = dpi;
  FDial.SetScale(DrawingDpi(dpi, FOptions.Size), FFrame.Bitmap());
  FWindow.Resize(place, FFrame.Bitmap().Width());
}
