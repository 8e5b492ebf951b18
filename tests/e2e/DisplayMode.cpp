// Sets the display's mode as Windows' display settings do: `display-mode WIDTH HEIGHT` asks
// ChangeDisplaySettingsEx for that size on the primary display, and ends with 0 once the system has
// taken it, else with 1 and the call's result on standard output. Wine applies it to the X screen
// through RandR and tells every window (WM_DISPLAYCHANGE).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = DWORD(_wtoi(argv[1]));
  mode.dmPelsHeight = DWORD(_wtoi(argv[2]));
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  const LONG result = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr);
  if (result == DISP_CHANGE_SUCCESSFUL) return 0;
  std::printf("ChangeDisplaySettingsEx: %ld\n", long(result));
  return 1;
}
