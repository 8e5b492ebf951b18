#include "app/ClockController.h"

#include <optional>

#include "app/ClockRules.h"
#include "base/SettingMessages.h"

TClockController::TClockController(TClockDial& dial, TLayeredFrame& frame, const TComponent& menuRoot,
                                   TClockWindowPort& window, TSettingsPort& settings, TAutostartPort& autostart)
    : FDial(dial), FFrame(frame), FMenuRoot(menuRoot), FWindow(window), FSettings(settings), FAutostart(autostart) {
  const auto publish = [this](const char* name, void (TClockController::*method)()) {
    FMethods[name] = std::any(TNotifyEvent([this, method](TObject*) { (this->*method)(); }));
  };
  publish("Black1Click", &TClockController::Black1Click);
  publish("N801Click", &TClockController::N801Click);
  publish("est1Click", &TClockController::est1Click);
  publish("GlassEffect1Click", &TClockController::GlassEffect1Click);
  publish("Autostart1Click", &TClockController::Autostart1Click);
  publish("Lumidal1Click", &TClockController::Lumidal1Click);
  publish("StayOnTop1Click", &TClockController::StayOnTop1Click);
  publish("OnDesktop1Click", &TClockController::OnDesktop1Click);
  publish("N1001Click", &TClockController::N1001Click);
  publish("SecondHand1Click", &TClockController::SecondHand1Click);
  publish("LockPosition1Click", &TClockController::LockPosition1Click);
}

const std::any* TClockController::Method(std::string_view name) const {
  auto found = FMethods.find(name);
  return found == FMethods.end() ? nullptr : &found->second;
}

TMenuItem& TClockController::Item(const char* name) const { return RowItem(FMenuRoot, {name, 0, 0}); }

// --- Start and end ------------------------------------------------------------------------------

void TClockController::FormCreate() {
  // A store that cannot be read is reported and left as it is: the clock starts with the
  // defaults, and its writes leave that store alone.
  if (auto problem = FSettings.ReadProblem()) FWindow.ShowError(*problem);
  FDial.SetTextColor(kStartTextColor);
  FDial.SetHandColor(kHandColors[0].Value);
  // Drawn at the display's scale from the first frame on; at 100 % from the form's own images.
  FDisplayDpi = FWindow.Dpi();
  FDial.SetScale(DrawingDpi(FDisplayDpi, CheckedSize(FMenuRoot).Value), FFrame.Bitmap());
  FWindow.ActivateFrame();

  if (FSettings.Exists(kPosLeft)) {
    const int32_t left = FSettings.ReadInt(kPosLeft);
    FWindow.MoveTo({left, FWindow.Position().Y});
    FWindow.MoveTo({left, FSettings.ReadInt(kPosTop)});
    // A monitor removed, a laptop undocked, a lower resolution: a stored place on no monitor
    // would leave the clock, and its menu, out of reach for good.
    KeepWithinReach();
  } else {
    MoveToTopRight();
  }
  // The stored place may lie on a monitor of another scale than the one the window was made on.
  if (const int dpi = FWindow.Dpi(); DrawingDpi(dpi, CheckedSize(FMenuRoot).Value) != FDial.Dpi()) {
    const TRect bounds = FWindow.Bounds();
    ScaleChanged(dpi, {bounds.Left, bounds.Top});
  }
  const bool glass = FSettings.Exists(kGlass) ? FSettings.ReadBool(kGlass) : true;
  FDial.SetGlass(glass);
  Item("StayOnTop1").SetChecked(FSettings.ReadBool(kStayOnTop));
  Item("OnDesktop1").SetChecked(FSettings.Exists(kOnDesktop) ? FSettings.ReadBool(kOnDesktop) : true);
  const auto stored = [this](const char* name) {
    return FSettings.Exists(name) ? std::optional(FSettings.ReadInt(name)) : std::nullopt;
  };
  RowItem(FMenuRoot, StoredRow(kHandColors, stored(kHandColor), 0, 0)).SetChecked(true);
  RowItem(FMenuRoot, StoredRow(kTransparencies, stored(kTransparency), 1, 0)).SetChecked(true);

  Black1Click();
  N801Click();
  FTargetAlpha = FFrame.AlphaBlendValue();
  FFrame.SetAlphaBlendValue(0);
  Item("GlassEffect1").SetChecked(glass);
  Item("Autostart1").SetChecked(FAutostart.Exists());

  // The options that came later, last: each starts as the clock did before them, and a stored
  // value they cannot take is shown, the clock staying as it is.
  const bool secondHand = FSettings.Exists(kSecondHand) ? FSettings.ReadBool(kSecondHand) : true;
  Item("SecondHand1").SetChecked(secondHand);
  FDial.SetSecondHand(secondHand);
  const bool locked = FSettings.ReadBool(kLockPosition);
  Item("LockPosition1").SetChecked(locked);
  FWindow.SetMovable(!locked);
  if (FSettings.Exists(kSize)) {
    const TOptionRow* size = SizeOfCode(FSettings.ReadInt(kSize));
    if (size == nullptr) throw Exception(InvalidValueMessage(kSize));
    RowItem(FMenuRoot, *size).SetChecked(true);
    ApplySize();
  }
}

void TClockController::FormShow() {
  ShowDate();
  if (Item("OnDesktop1").Checked()) OnDesktop1Click();
  if (Item("StayOnTop1").Checked()) StayOnTop1Click();
}

void TClockController::FormDestroy() { SavePosition(); }

void TClockController::SavePosition() {
  const TPoint place = FWindow.Position();
  FSettings.WriteInt(kPosLeft, place.X);
  FSettings.WriteInt(kPosTop, place.Y);
}

// --- Ticks and the intro ------------------------------------------------------------------------

void TClockController::Timer1Timer() {
  // A tick that was on its way as the clock went out of sight is dropped, and arms none.
  if (Concealed()) return;
  ArmNextTick();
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
// against the seconds it would show one second twice and skip the next.
//
// Without the second hand the clock changes once a minute, and ticks on the minute.
void TClockController::ArmNextTick() {
  const TTimeOfDay now = FDial.LocalTime();
  // A time of day earlier than the last tick's is a new day (or the clock set back): the date anew.
  if (now.Hour * 60 + now.Minute < FLastTick.Hour * 60 + FLastTick.Minute) ShowDate();
  FLastTick = now;
  FWindow.StartTimer(TClockTimer::Tick, FDial.SecondHand() ? NextTickInterval(now.Millisecond)
                                                           : NextMinuteInterval(now.Second, now.Millisecond));
}

void TClockController::ShowDate() { FWindow.SetHoverText(FWindow.LongDate()); }

void TClockController::Timer2Timer() {
  FWindow.StopTimer(TClockTimer::Intro);
  PlayIntro();
}

void TClockController::PlayIntro() {
  // A start-up that failed before it took its target (a wrong-typed setting, shown in the error
  // box) would leave the clock invisible, and so beyond the reach of its own menu: it fades in to
  // the checked transparency level instead.
  if (FTargetAlpha == 0) FTargetAlpha = int32_t(CheckedTransparency(FMenuRoot).Value);
  // A level chosen meanwhile becomes the target (N801Click): the fade ends where the menu says.
  for (int i = 1; i <= FTargetAlpha / kFadeStep; ++i) {
    FFrame.SetAlphaBlendValue(uint8_t(kFadeStep * i));
    FFrame.UpdateLayered();
    FWindow.Pause(kFadeStepSleep);
  }
  FFrame.SetAlphaBlendValue(uint8_t(FTargetAlpha));
  for (TColor color : kIntroTextColors) {
    FDial.SetTextColor(color);
    FFrame.UpdateLayered();
    FWindow.Pause(kColorStepSleep);
  }
  FDial.SetTextColor(kFinalTextColor);
  FFrame.UpdateLayered();
}

// --- Menu commands ------------------------------------------------------------------------------

void TClockController::Black1Click() {
  const TOptionRow& row = CheckedHandColor(FMenuRoot);
  FDial.SetHandColor(row.Value);
  FSettings.WriteInt(kHandColor, row.Code);
  ShowChangeSoon();
}

// A change of the drawing shows with the next frame, within a second; without the second hand
// that may be a minute away, so it shows at once.
void TClockController::ShowChangeSoon() {
  if (!FDial.SecondHand() && !Concealed()) ShowNow();
}

void TClockController::N801Click() {
  const TOptionRow& row = CheckedTransparency(FMenuRoot);
  FFrame.SetAlphaBlendValue(uint8_t(row.Value));
  FTargetAlpha = int32_t(row.Value);
  FSettings.WriteInt(kTransparency, row.Code);
}

void TClockController::est1Click() { FWindow.Quit(); }

void TClockController::GlassEffect1Click() {
  const bool glass = Item("GlassEffect1").Checked();
  FDial.SetGlass(glass);
  FSettings.WriteBool(kGlass, glass);
  ShowChangeSoon();
}

void TClockController::N1001Click() {
  const TOptionRow& size = CheckedSize(FMenuRoot);
  ApplySize();
  FSettings.WriteInt(kSize, size.Code);
}

// The clock at the checked size: drawn afresh at the display's scale times it, its top left
// corner where it was, and within reach at its new size.
void TClockController::ApplySize() {
  const TRect bounds = FWindow.Bounds();
  FDial.SetScale(DrawingDpi(FDisplayDpi, CheckedSize(FMenuRoot).Value), FFrame.Bitmap());
  FWindow.Resize({bounds.Left, bounds.Top}, FFrame.Bitmap().Width());
  KeepWithinReach();
}

void TClockController::SecondHand1Click() {
  const bool on = Item("SecondHand1").Checked();
  FDial.SetSecondHand(on);
  FSettings.WriteBool(kSecondHand, on);
  // Shown or taken away at once, and the ticks follow: every second, or every minute.
  if (Concealed()) return;
  ArmNextTick();
  ShowNow();
}

void TClockController::LockPosition1Click() {
  const bool locked = Item("LockPosition1").Checked();
  FWindow.SetMovable(!locked);
  FSettings.WriteBool(kLockPosition, locked);
}

void TClockController::Autostart1Click() { SetAutostart(Item("Autostart1").Checked()); }

// An entry there already (another copy's, say) is left as it is; turning Autostart off removes
// whatever entry stands there.
void TClockController::SetAutostart(bool Enable) {
  const bool exists = FAutostart.Exists();
  if (Enable && !exists)
    FAutostart.Add();
  else if (!Enable && exists)
    FAutostart.Remove();
}

void TClockController::Lumidal1Click() { FWindow.OpenWebPage(kProductWebPage); }

// --- Placement ----------------------------------------------------------------------------------

void TClockController::StayOnTop1Click() {
  ChoosePlacement(Item("StayOnTop1"), &TClockWindowPort::SetStayOnTop, Item("OnDesktop1"),
                  &TClockWindowPort::SetOnDesktop);
}

void TClockController::OnDesktop1Click() {
  ChoosePlacement(Item("OnDesktop1"), &TClockWindowPort::SetOnDesktop, Item("StayOnTop1"),
                  &TClockWindowPort::SetStayOnTop);
}

void TClockController::ChoosePlacement(TMenuItem& chosen, void (TClockWindowPort::*setChosen)(bool), TMenuItem& other,
                                       void (TClockWindowPort::*setOther)(bool)) {
  if (!chosen.Checked()) {
    (FWindow.*setChosen)(false);
  } else {
    if (other.Checked()) {
      (FWindow.*setOther)(false);
      other.SetChecked(false);
    }
    (FWindow.*setChosen)(true);
  }
  FSettings.WriteBool(kStayOnTop, Item("StayOnTop1").Checked());
  FSettings.WriteBool(kOnDesktop, Item("OnDesktop1").Checked());
}

void TClockController::ApplyPlacement() {
  if (Item("OnDesktop1").Checked())
    FWindow.SetOnDesktop(true);
  else if (Item("StayOnTop1").Checked())
    FWindow.SetStayOnTop(true);
}

void TClockController::DesktopRestarted() { ApplyPlacement(); }

// The new window gets its frame whole, and the chosen placement, which keeps it top-level until a
// desktop is back.
void TClockController::WindowRestored() {
  if (FFrame.Active()) FFrame.UpdateLayered();
  ApplyPlacement();
}

void TClockController::BringIntoView() {
  KeepWithinReach();
  if (Item("OnDesktop1").Checked()) {
    FWindow.SetOnDesktop(false);
    FWindow.StartTimer(TClockTimer::View, kViewMilliseconds);
  }
  FWindow.Raise();
}

void TClockController::ViewTimerTimer() {
  FWindow.StopTimer(TClockTimer::View);
  ApplyPlacement();
}

void TClockController::ShowNow() {
  if (FFrame.Active()) FFrame.UpdateLayered();
}

void TClockController::TimeChanged() {
  if (Concealed()) return;
  ShowAfresh();
}

// After a time in which ticks may have been missed: the date, the tick on the second and the
// frame of the time now, anew.
void TClockController::ShowAfresh() {
  ShowDate();
  ArmNextTick();
  ShowNow();
}

void TClockController::SetConcealed(TConcealment reason, bool on) {
  const bool wasConcealed = Concealed();
  if (on)
    FConcealment |= unsigned(reason);
  else
    FConcealment &= ~unsigned(reason);
  if (Concealed() == wasConcealed) return;
  if (Concealed()) {
    FWindow.StopTimer(TClockTimer::Tick);
  } else {
    // A day may have passed unseen (a screen locked overnight).
    ShowAfresh();
  }
}

// --- The place and the display ------------------------------------------------------------------

void TClockController::DragEnded() { SavePosition(); }

void TClockController::SessionEnding() { SavePosition(); }

void TClockController::WindowMoved() { SavePosition(); }

void TClockController::DisplayChanged() { KeepWithinReach(); }

void TClockController::KeepWithinReach() {
  const TRect bounds = FWindow.Bounds();
  if (bounds.Width() > 0 && OutOfReach(bounds, FWindow.Monitors())) MoveToTopRight();
}

void TClockController::MoveToTopRight() {
  const TRect bounds = FWindow.Bounds();
  FWindow.MoveTo(TopRightPlace(FWindow.PrimaryMonitor(), {bounds.Width(), bounds.Height()}));
}

// The suggested place is the old one scaled, whose size can differ from round(196 x s) by the
// rounding: the frame is never stretched to fit it, the window takes the artwork's side.
void TClockController::ScaleChanged(int dpi, TPoint place) {
  FDisplayDpi = dpi;
  FDial.SetScale(DrawingDpi(dpi, CheckedSize(FMenuRoot).Value), FFrame.Bitmap());
  FWindow.Resize(place, FFrame.Bitmap().Width());
}
