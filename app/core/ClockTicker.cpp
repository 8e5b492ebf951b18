#include "app/core/ClockTicker.h"

#include <algorithm>

void TClockTicker::Arm(const void* clock, unsigned milliseconds, TTick tick) {
  const uint64_t due = FTimer.SteadyMilliseconds() + milliseconds;
  const auto found =
      std::find_if(FEntries.begin(), FEntries.end(), [&](const TEntry& entry) { return entry.Clock == clock; });
  if (found == FEntries.end()) {
    FEntries.push_back({clock, due, std::move(tick), false});
  } else {
    // A tick asked for again while its wakeup runs is the next one.
    found->Due = due;
    found->Tick = std::move(tick);
    found->Running = false;
  }
  ArmTimer();
}

void TClockTicker::Disarm(const void* clock) {
  std::erase_if(FEntries, [&](const TEntry& entry) { return entry.Clock == clock; });
  ArmTimer();
}

bool TClockTicker::Armed(const void* clock) const {
  return std::any_of(FEntries.begin(), FEntries.end(),
                     [&](const TEntry& entry) { return entry.Clock == clock && entry.Due; });
}

// What is due is told by the instant the timer was armed for, not by the steady clock now: a timer
// that fires a little late, or a steady clock read coarsely, takes the same ticks together.
void TClockTicker::Fired() {
  if (!FTimerDue) return;  // the run was disarmed on its way
  const uint64_t due = *FTimerDue + kTickSlack;
  FTimerDue.reset();
  for (TEntry& entry : FEntries) entry.Running = entry.Due && *entry.Due <= due;
  FFiring = true;
  try {
    // A tick may arm itself again, disarm another clock's or arm a new clock's (which moves the
    // entries): each step looks afresh for the next tick still to run.
    for (;;) {
      const auto next =
          std::find_if(FEntries.begin(), FEntries.end(), [](const TEntry& entry) { return entry.Running; });
      if (next == FEntries.end()) break;
      // A tick is spent once it runs: a clock whose tick arms no other is left without one.
      next->Running = false;
      next->Due.reset();
      const TTick tick = next->Tick;
      tick();
    }
  } catch (...) {
    FFiring = false;
    ArmTimer(true);
    throw;
  }
  FFiring = false;
  ArmTimer(true);
}

void TClockTicker::ArmTimer(bool fired) {
  if (FFiring) return;
  std::optional<uint64_t> earliest;
  for (const TEntry& entry : FEntries)
    if (entry.Due && (!earliest || *entry.Due < *earliest)) earliest = entry.Due;
  if (earliest == FTimerDue && !fired) return;
  if (!earliest) {
    FTimer.StopTickTimer();
  } else {
    const uint64_t now = FTimer.SteadyMilliseconds();
    FTimer.StartTickTimer(unsigned(*earliest > now ? *earliest - now : 0));
  }
  FTimerDue = earliest;
}
