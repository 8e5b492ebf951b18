// The program: the application with its one window, the clock.
#include <windows.h>

#include "app/Unit1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Application->Initialize();
  Application->SetTitle("Quorvane Desktop Clock");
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
