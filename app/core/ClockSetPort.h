#pragma once
// What a clock's "New Clock" and "Remove Clock" ask of its set (app/core/ClockSet.h); the controller
// knows its set by this alone.
class TClockController;

class TClockSetPort {
 public:
  virtual ~TClockSetPort() = default;
  virtual bool CanAddClock() const = 0;
  // Opens a new clock beside `from`, with its options in the local time.
  virtual void AddClockBeside(const TClockController& from) = 0;
  // Forgets the clock of that number and closes it for good; never the first clock.
  virtual void RemoveClock(int number) = 0;
};
