#pragma once
// Wine has no desktop of icons: a stand-in for Explorer's windows, made and owned by a thread of
// its own (as Explorer's are by another process), so that it can go away under the clock.
#include <windows.h>

#include <atomic>
#include <thread>

#include "tests/support/WinTestSupport.h"

class TStandInDesktop {
 public:
  enum TShape {
    kProgman,        // "Progman" > "SHELLDLL_DefView" > "SysListView32", as up to Windows 7
    kWorkerW,        // an empty "Progman", and "WorkerW" > "SHELLDLL_DefView" > "SysListView32"
    kStrayListView,  // an empty "Progman", and a top-level "SysListView32" of some other program
  };

  explicit TStandInDesktop(TShape shape) : FThread([this, shape] { Run(shape); }) {
    while (!FReady) Sleep(1);
  }
  ~TStandInDesktop() { Close(); }
  TStandInDesktop(const TStandInDesktop&) = delete;
  TStandInDesktop& operator=(const TStandInDesktop&) = delete;

  // The icon view, the window the clock sinks into; for kStrayListView the stray list view.
  HWND IconView() const { return FIconView; }

  // Explorer ends: its windows are destroyed, with whatever other programs' windows they hold.
  // This thread goes on handling its messages meanwhile, as the destruction sends it some.
  void Close() {
    if (!FThread.joinable()) return;
    PostThreadMessageW(FThreadId, WM_QUIT, 0, 0);
    PumpUntil([this] { return FDone.load(); }, 10000);
    FThread.join();
  }

 private:
  static HWND Make(const wchar_t* className, HWND parent) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    return CreateWindowExW(0, className, L"", parent ? WS_CHILD : WS_POPUP, 0, 0, 1280, 1024, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }

  void Run(TShape shape) {
    FThreadId = GetCurrentThreadId();
    HWND progman = Make(L"Progman", nullptr);
    HWND top = progman;
    if (shape == kProgman) {
      FIconView = Make(L"SysListView32", Make(L"SHELLDLL_DefView", progman));
    } else if (shape == kWorkerW) {
      top = Make(L"WorkerW", nullptr);
      FIconView = Make(L"SysListView32", Make(L"SHELLDLL_DefView", top));
    } else {
      top = FIconView = Make(L"SysListView32", nullptr);
    }
    FReady = true;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    if (top != progman) DestroyWindow(top);
    DestroyWindow(progman);
    FDone = true;
  }

  HWND FIconView = nullptr;
  DWORD FThreadId = 0;
  std::atomic<bool> FReady{false};
  std::atomic<bool> FDone{false};
  std::thread FThread;
};
