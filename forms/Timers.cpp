/*
 * Turns a system timer on a hidden window into a component's periodic event. Each setter stores
 * its value and goes through UpdateTimer, which stops a running timer and starts a new one if the
 * settings allow. WM_TIMER then comes back through Tick.
 */
#include "forms/Timers.h"

#include "base/OSError.h"

namespace {
constexpr UINT_PTR kTimerId = 1;
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
  if (FCounting) KillTimer(FWindow->Handle(), kTimerId);
}

void TTimer::SetInterval(unsigned value) {
  if (value == FInterval) return;
  FInterval = value;
  UpdateTimer();
}

void TTimer::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  FOnTimer = std::move(handler);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // FCounting is cleared before the early return and before SetTimer can fail, so it is true only
  // while a timer runs, which also means FWindow exists.
  if (FCounting) {
    KillTimer(FWindow->Handle(), kTimerId);
    FCounting = false;
  }
  if (!FEnabled || FInterval == 0 || !FOnTimer) return;
  if (!FWindow) FWindow = std::make_unique<TUtilWindow>([this](TMessage& message) { return Tick(message); });
  if (SetTimer(FWindow->Handle(), kTimerId, FInterval, nullptr) == 0) RaiseLastOSError();
  FCounting = true;
}

bool TTimer::Tick(TMessage& message) {
  if (message.Msg != WM_TIMER || message.WParam != kTimerId) return false;
  // A tick already queued when the timer was stopped is not delivered.
  if (FCounting && FOnTimer) GuardedCall([&] { FOnTimer(this); });
  return true;
}

void TTimer::ReadProperty(const TFormProperty& p, TReader& reader) {
  if (p.Name == "Interval") {
    int32_t value = IntValue(p);
    // Checked before the cast, which would turn -1 into 4294967295.
    if (value < 0) throw EReadError("Invalid value " + std::to_string(value) + " for Interval");
    SetInterval(unsigned(value));
  } else if (p.Name == "Enabled")
    SetEnabled(BoolValue(p));
  else if (p.Name == "OnTimer")
    SetOnTimer(reader.Method<TNotifyEvent>(p));
  else
    TComponent::ReadProperty(p, reader);
}
