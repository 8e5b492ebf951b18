/*
 * Starts a helper process that makes the desktop windows, then pumps messages until they can be
 * found. The process id kept at the start tells its windows from others of the same class. Closing
 * asks the helper to quit and waits for its end; a second close does nothing.
 */
#include "tests/app/StandInDesktop.h"

#include <gtest/gtest.h>

namespace {

// A null parent must end the search here: FindWindowExW would take it as the desktop and look
// among the top-level windows.
HWND FindChild(HWND parent, const wchar_t* className) {
  return parent ? FindWindowExW(parent, nullptr, className, nullptr) : nullptr;
}

std::wstring BesideThisProgram(const wchar_t* file) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + file;
}

}  // namespace

TStandInDesktop::TStandInDesktop(TShape shape) : FShape(shape) {
  const wchar_t* names[] = {L"progman", L"workerw", L"stray"};
  std::wstring command = L"\"" + BesideThisProgram(L"stand_in_desktop.exe") + L"\" " + names[shape];
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to its command line, so it gets the string's own buffer.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    ADD_FAILURE() << "stand_in_desktop.exe does not start: error " << GetLastError();
    return;
  }
  CloseHandle(process.hThread);
  FProcess.Reset(process.hProcess);
  FProcessId = process.dwProcessId;
  const bool ready = PumpUntil(
      [this] {
        FProgman = FindTop(L"Progman");
        HWND top = FShape == kProgman ? FProgman : FindTop(FShape == kWorkerW ? L"WorkerW" : L"SysListView32");
        FIconView = FShape == kStrayListView ? top : FindChild(FindChild(top, L"SHELLDLL_DefView"), L"SysListView32");
        return FIconView != nullptr;
      },
      30000);
  if (!ready) ADD_FAILURE() << "the stand-in desktop's windows did not come";
}

HWND TStandInDesktop::FindTop(const wchar_t* className) const {
  for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
       w = FindWindowExW(nullptr, w, className, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == FProcessId) return w;
  }
  return nullptr;
}

void TStandInDesktop::Close() {
  if (!FProcess) return;
  if (FProgman) PostMessageW(FProgman, WM_CLOSE, 0, 0);
  // The wait of zero only polls, so this thread handles messages between checks instead of
  // blocking while the helper destroys its windows.
  if (!PumpUntil([this] { return WaitForSingleObject(FProcess.Get(), 0) == WAIT_OBJECT_0; }, 30000)) {
    ADD_FAILURE() << "the stand-in desktop did not end";
    TerminateProcess(FProcess.Get(), 1);
  }
  FProcess.Reset();
}
