#pragma once
// One timer for the ticks of all the program's clocks. Each clock asks for its next tick as it would
// of its own TClockTimer::Tick (the start of its next second, or minute, and kTickMargin); the
// ticker arms the platform's one timer for the earliest. When that fires, every clock due then, or
// up to kTickSlack later, ticks in the same wakeup, in the order the clocks first asked.
//
// Every zone offered changes its second, and its minute, with the local time (a zone 30 or 45
// minutes off changes its minute on the same second): clocks that ticked together ask for the same
// instant again and go on ticking together, and the program wakes once a second however many clocks
// it shows, or once a minute when none shows a second hand.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/ClockRules.h"

// Ticks due this soon after the one the timer fires for run with it. The clocks that ticked in one
// wakeup ask for the same instant, each a moment later as it reads the time; a tick run this much
// early still comes after its second has begun.
inline constexpr unsigned kTickSlack = 5;
static_assert(kTickSlack < unsigned(kTickMargin));

// The platform's timer that the ticker arms: one run at a time.
class TTickTimerPort {
 public:
  virtual ~TTickTimerPort() = default;
  // Arms the timer to fire once after the time, replacing an armed run.
  virtual void StartTickTimer(unsigned milliseconds) = 0;
  virtual void StopTickTimer() = 0;
  // A clock that only runs forward, in milliseconds from any start, to the millisecond.
  virtual uint64_t SteadyMilliseconds() const = 0;
};

class TClockTicker {
 public:
  using TTick = std::function<void()>;

  explicit TClockTicker(TTickTimerPort& timer) : FTimer(timer) {}

  // Asks for the clock's next tick after the time, replacing one it had asked for; `tick` runs it.
  // A tick must not raise: each shell runs its clock's tick inside its own catch boundary.
  void Arm(const void* clock, unsigned milliseconds, TTick tick);
  // The clock asks for no tick (it cannot be seen, or it goes).
  void Disarm(const void* clock);
  bool Armed(const void* clock) const;

  void Fired();

 private:
  struct TEntry {
    const void* Clock;
    std::optional<uint64_t> Due;  // on the steady clock; none while the clock asks for no tick
    TTick Tick;
    bool Running;  // due in the wakeup under way, and not yet run
  };
  // Arms the platform's timer for the earliest tick asked for, or stops it when none is. Unless the
  // timer has just fired, a timer already armed for that tick is left alone; after it has fired it
  // is armed or stopped anew, as a platform's timer may fire again unless it is stopped.
  void ArmTimer(bool fired = false);

  TTickTimerPort& FTimer;
  std::vector<TEntry> FEntries;
  std::optional<uint64_t> FTimerDue;  // what the platform's timer is armed for
  bool FFiring = false;               // ticks run: the timer is armed once they all have
};
