#pragma once
#include <windows.h>

#include "base/Handles.h"

// Libraries load from the system folder only: a DLL planted beside the program (a Downloads
// folder) or in the current folder is never loaded. Looked up at run time, as systems without
// the call (Windows 7 without its update) still run the clock, with the system's own order.
void RestrictLibrarySearch();

// The claim of the user session's one clock, held for the life of the process that made it.
class TClockInstance {
 public:
  TClockInstance();
  // True for the first clock of the session (also when the claim could not be checked at all,
  // so that a clock always starts); false while another one holds it.
  bool First() const { return FFirst; }

 private:
  TKernelHandle FMutex;
  bool FFirst = true;
};

// The message that asks the running clock to come into view; every clock's application window
// receives it.
UINT ShowClockMessage();
void ShowRunningClock();
