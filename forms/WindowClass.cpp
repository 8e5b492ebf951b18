/*
 * Registers window classes on demand and ties each window to an object. Create hands the object
 * over as the creation parameter, BoundObject keeps its pointer in the window's extra bytes and
 * reads it back, and UnbindWindow clears it.
 */
#include "forms/WindowClass.h"

#include "base/OSError.h"
#include "base/WideText.h"

namespace {

HICON ApplicationIcon() {
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
  return icon ? icon : LoadIconW(nullptr, MAKEINTRESOURCEW(32512) /* IDI_APPLICATION */);
}

}  // namespace

void TWindowClass::Register() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = FStyle;
  wc.lpfnWndProc = FProcedure;
  // Room for one pointer at offset 0, which BoundObject and UnbindWindow use.
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = GetModuleHandleW(nullptr);
  if (FDecorated) {
    wc.hIcon = ApplicationIcon();
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
  }
  wc.hbrBackground = FBackground;
  wc.lpszClassName = FName;
  // A class that already exists under this name counts as registered.
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastOSError();
  FRegistered = true;
}

HWND TWindowClass::Create(DWORD exStyle, std::string_view caption, DWORD style, int x, int y, int width, int height,
                          HWND parent, void* object) {
  if (!FRegistered) Register();
  HWND window = CreateWindowExW(exStyle, FName, Utf8ToWide(caption).c_str(), style, x, y, width, height, parent,
                                nullptr, GetModuleHandleW(nullptr), object);
  if (window == nullptr) RaiseLastOSError();
  return window;
}

void* BoundObject(HWND window, UINT msg, LPARAM lParam) {
  // Stored before the read below, so WM_NCCREATE itself already finds its object; earlier messages
  // read the zeroed extra bytes as null.
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(window, 0,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
  return reinterpret_cast<void*>(GetWindowLongPtrW(window, 0));
}

void UnbindWindow(HWND window) { SetWindowLongPtrW(window, 0, 0); }
