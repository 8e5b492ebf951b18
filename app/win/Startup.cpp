/*
 * Claims the session's one clock through a named mutex; a later start finds it taken and
 * broadcasts a registered message instead.
 */
#include "app/win/Startup.h"

namespace {
// In the session's own namespace, so that each user session has its own clock.
const wchar_t kClockMutexName[] = L"Local\\Quorvane.Lumidal.Clock";
}  // namespace

void RestrictLibrarySearch() {
  using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto restrict = reinterpret_cast<TSetDefaultDllDirectories>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (restrict != nullptr) restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

TClockInstance::TClockInstance() : FMutex(CreateMutexW(nullptr, FALSE, kClockMutexName)) {
  // A second start also gets a valid handle, so the error code, read before another call can
  // change it, tells them apart.
  FFirst = !(FMutex && GetLastError() == ERROR_ALREADY_EXISTS);
}

UINT ShowClockMessage() {
  static const UINT message = RegisterWindowMessageW(L"Quorvane.Lumidal.ShowClock");
  return message;
}

void ShowRunningClock() { PostMessageW(HWND_BROADCAST, ShowClockMessage(), 0, 0); }
