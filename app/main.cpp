// The program: the application with its one window, the clock.
#include <windows.h>

#include "app/ClockWindow.h"
#include "app/Startup.h"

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
  try {
    Application->CreateForm(Form1);
  } catch (const std::exception& error) {
    // Without its window there is no clock: say why and end.
    Application->HandleException(error);
    return 1;
  }
  Application->Run();
  return 0;
}
