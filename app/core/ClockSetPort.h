#pragma once
// What a clock asks of the set of clocks it belongs to (app/core/ClockSet.h): "New Clock" and "Remove
// Clock" from its menu. The controller (app/core/ClockController.h) knows its set by this alone.
class TClockController;

class TClockSetPort {
 public:
  virtual ~TClockSetPort() = default;
  // Whether another clock may be added.
  virtual bool CanAddClock() const = 0;
  // Opens a new clock beside `from`, with its options in the local time.
  virtual void AddClockBeside(const TClockController& from) = 0;
  // Forgets the clock of that number and closes it for good; never the first clock.
  virtual void RemoveClock(int number) = 0;
};
