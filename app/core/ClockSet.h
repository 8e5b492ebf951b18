#pragma once
// The program's clocks: the first, whose values are kept where a single clock's always were, and up
// to kMaxClocks - 1 further ones, each with its own options, time zone and place, kept under its
// own number (TClockStorePort). The set opens, adds and removes them and gives them their one timer
// (app/core/ClockTicker.h); each platform opens and destroys their windows (TClockPlatformPort).
#include <string>
#include <vector>

#include "app/core/ClockSetPort.h"
#include "app/core/ClockTicker.h"
#include "settings/SettingsPort.h"

class TClockPlatformPort {
 public:
  virtual ~TClockPlatformPort() = default;
  // Makes clock `number` (its window, drawing and controller, with the store's values of that
  // number), starts it and shows it; returns its controller. Raises when the clock cannot be made;
  // an error of its start is shown as the shell shows errors, and the clock is made all the same.
  virtual TClockController& OpenClock(int number) = 0;
  // Takes the clock off the screen at once, and destroys it once control is back in the event
  // loop: it may be running its own menu command.
  virtual void DiscardClock(TClockController& clock) = 0;
  virtual void ShowError(const std::string& message) = 0;
};

class TClockSet : public TClockSetPort {
 public:
  static constexpr int kMaxClocks = 12;

  TClockSet(TClockPlatformPort& platform, TClockStorePort& store, TTickTimerPort& tickTimer)
      : FPlatform(platform), FStore(store), FTicker(tickTimer) {}

  // Opens the first clock, then every further clock stored, whatever its number, in the order of
  // the numbers, up to kMaxClocks in all. A further clock that cannot be made is reported and left
  // stored; the first one's failure is raised, as the program has no clock then.
  void Start();

  int Count() const { return int(FClocks.size()); }
  bool CanAddClock() const override { return Count() < kMaxClocks; }
  // Stores a new clock's values (`from`'s options in the local time, at a place beside it) under the
  // lowest number free, and opens it; does nothing at kMaxClocks.
  void AddClockBeside(const TClockController& from) override;
  // Forgets clock `number`'s values and closes it for good. The others keep their numbers: a number
  // names one clock's values for as long as they are stored. A store that cannot be changed raises,
  // the clock staying open.
  void RemoveClock(int number) override;

  // The open clocks' controllers, by number.
  std::vector<TClockController*> Clocks() const;
  TClockTicker& Ticker() { return FTicker; }

 private:
  struct TClock {
    int Number;
    TClockController* Controller;
  };
  void Open(int number);
  // The lowest number above 1 that no open or stored clock has.
  int FreeNumber() const;

  TClockPlatformPort& FPlatform;
  TClockStorePort& FStore;
  TClockTicker FTicker;
  std::vector<TClock> FClocks;  // in the order opened, the first clock first
};
