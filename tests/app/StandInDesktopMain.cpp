// stand_in_desktop.exe SHAPE: a stand-in for Explorer's desktop windows, which Wine does not have,
// in a process of its own as Explorer's are. SHAPE is one of
//   progman   "Progman" > "SHELLDLL_DefView" > "SysListView32", as up to Windows 7
//   workerw   an empty "Progman", and "WorkerW" > "SHELLDLL_DefView" > "SysListView32"
//   stray     an empty "Progman", and a top-level "SysListView32" of some other program
// It runs until one of its top-level windows is sent WM_CLOSE: then it destroys its windows, and
// with them whatever other programs' windows they hold, as Explorer's do when it ends.
#include <windows.h>

#include <string>

namespace {

LRESULT CALLBACK StandInProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

HWND Make(const wchar_t* className, HWND parent) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = StandInProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  return CreateWindowExW(0, className, L"", parent ? WS_CHILD : WS_POPUP, 0, 0, 1280, 1024, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring shape = argc > 1 ? argv[1] : L"";
  HWND progman = Make(L"Progman", nullptr);
  HWND other = nullptr;
  if (shape == L"progman") {
    Make(L"SysListView32", Make(L"SHELLDLL_DefView", progman));
  } else if (shape == L"workerw") {
    other = Make(L"WorkerW", nullptr);
    Make(L"SysListView32", Make(L"SHELLDLL_DefView", other));
  } else if (shape == L"stray") {
    other = Make(L"SysListView32", nullptr);
  } else {
    return 2;
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  if (other) DestroyWindow(other);
  DestroyWindow(progman);
  return 0;
}
