#pragma once
// The clocks of the Windows program (app/core/ClockSet.h). The first is the application's main
// form, Form1, with its values under the settings key; each further one is a TForm1 of its own
// number, owned by the application too, with its values under its key beside it
// (TRegistryClockStore). All tick on one timer of the application's message loop. "Close" on any
// clock ends the loop, and the application destroys every form, each storing its place.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/core/ClockSet.h"
#include "app/win/ClockWindow.h"
#include "forms/Timers.h"
#include "settings/RegistrySettings.h"

class TWinClocks : private TClockPlatformPort, private TTickTimerPort {
 public:
  TWinClocks();
  ~TWinClocks() override;
  TWinClocks(const TWinClocks&) = delete;
  TWinClocks& operator=(const TWinClocks&) = delete;

  // Opens every clock, Form1 first (TClockSet::Start); further clocks are shown at once, the first
  // as the application runs. Raises when Form1 cannot be made.
  void Start() { FSet.Start(); }
  TClockSet& Set() { return FSet; }
  // The form of the clock numbered so; nullptr for none open.
  TForm1* Form(int number) const;

 private:
  // --- TClockPlatformPort
  TClockController& OpenClock(int number) override;
  // The form is hidden now and freed by the message loop (FreeDiscarded).
  void DiscardClock(TClockController& clock) override;
  void ShowError(const std::string& message) override;

  // --- TTickTimerPort
  void StartTickTimer(unsigned milliseconds) override;
  void StopTickTimer() override { FTickTimer.SetEnabled(false); }
  uint64_t SteadyMilliseconds() const override;

  void FreeDiscarded();

  TRegistryClockStore FStore;
  TTimer FTickTimer{nullptr};
  TClockSet FSet{*this, FStore, *this};
  struct TOpen {
    int Number;
    TForm1* Form;  // owned by the application
  };
  std::vector<TOpen> FForms;
  std::vector<TForm1*> FDiscarded;  // hidden, to be freed
};
