#pragma once
// Wine has no desktop of icons: a stand-in for Explorer's windows, made by a process of its own
// (stand_in_desktop.exe, beside the test program), so that it can go away under the clock.
#include <windows.h>

#include <string>

#include "base/Handles.h"
#include "tests/support/WinTestSupport.h"

class TStandInDesktop {
 public:
  enum TShape {
    kProgman,        // "Progman" > "SHELLDLL_DefView" > "SysListView32", as up to Windows 7
    kWorkerW,        // an empty "Progman", and "WorkerW" > "SHELLDLL_DefView" > "SysListView32"
    kStrayListView,  // an empty "Progman", and a top-level "SysListView32" of some other program
  };

  // Returns once the stand-in's windows are there.
  explicit TStandInDesktop(TShape shape);
  ~TStandInDesktop() { Close(); }
  TStandInDesktop(const TStandInDesktop&) = delete;
  TStandInDesktop& operator=(const TStandInDesktop&) = delete;

  // The icon view, the window the clock sinks into; for kStrayListView the stray list view.
  HWND IconView() const { return FIconView; }

  // Explorer ends: its windows are destroyed, with whatever other programs' windows they hold.
  // This thread goes on handling its messages meanwhile, as the destruction sends it some.
  void Close();

 private:
  // The stand-in's top-level window of the class, or nullptr.
  HWND FindTop(const wchar_t* className) const;

  TShape FShape;
  TKernelHandle FProcess;
  DWORD FProcessId = 0;
  HWND FProgman = nullptr;
  HWND FIconView = nullptr;
};
