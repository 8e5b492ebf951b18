// Runs the program: the application with its clocks, the first of them its main window.
#include <windows.h>

#include "app/win/Startup.h"
#include "app/win/WinClocks.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  RestrictLibrarySearch();
  // A second start (Autostart and a click, or a clock out of sight) starts no second clock: the
  // running one is asked into view.
  const TClockInstance instance;
  if (!instance.First()) {
    ShowRunningClock();
    return 0;
  }
  Application->Initialize();
  Application->SetTitle(kProductTitle);
  RegisterClockClasses();
  TWinClocks clocks;
  try {
    clocks.Start();
  } catch (const std::exception& error) {
    // Without its first window there is no clock: say why and end.
    Application->HandleException(error);
    return 1;
  }
  Application->Run();
  return 0;
}
