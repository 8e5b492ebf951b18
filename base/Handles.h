#pragma once
// Owners for the Windows handles the program creates: each releases its handle exactly once, on
// every way out.
#include <windows.h>

#include <utility>

template <class THandle, class TRelease>
class TUniqueHandle {
 public:
  TUniqueHandle() = default;
  explicit TUniqueHandle(THandle handle) : FHandle(handle) {}
  ~TUniqueHandle() { Reset(); }
  TUniqueHandle(TUniqueHandle&& other) noexcept : FHandle(other.Release()) {}
  TUniqueHandle& operator=(TUniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  TUniqueHandle(const TUniqueHandle&) = delete;
  TUniqueHandle& operator=(const TUniqueHandle&) = delete;

  THandle Get() const { return FHandle; }
  explicit operator bool() const { return FHandle != nullptr; }
  THandle Release() { return std::exchange(FHandle, nullptr); }
  void Reset(THandle handle = nullptr) {
    if (THandle old = std::exchange(FHandle, handle)) TRelease()(old);
  }

 private:
  THandle FHandle = nullptr;
};

struct TDestroyWindow {
  void operator()(HWND window) const { DestroyWindow(window); }
};
struct TDeleteObject {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct TDeleteDC {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
struct TDestroyMenu {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
struct TCloseHandle {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};

using TWindowHandle = TUniqueHandle<HWND, TDestroyWindow>;
using TBitmapHandle = TUniqueHandle<HBITMAP, TDeleteObject>;
// A font must not be selected into a device context when it goes.
using TFontHandle = TUniqueHandle<HFONT, TDeleteObject>;
using TMemoryDC = TUniqueHandle<HDC, TDeleteDC>;
// Destroying a menu destroys the submenus attached to it.
using TMenuHandle = TUniqueHandle<HMENU, TDestroyMenu>;
// A kernel object: a mutex, an event, a process.
using TKernelHandle = TUniqueHandle<HANDLE, TCloseHandle>;

// A device context of a window (of the whole screen for nullptr), from GetDC to ReleaseDC.
// Raises EOSError when the system gives none.
class TWindowDC {
 public:
  explicit TWindowDC(HWND window = nullptr);
  ~TWindowDC() { ReleaseDC(FWindow, FDC); }
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;
  HDC Get() const { return FDC; }

 private:
  HWND FWindow;
  HDC FDC;
};

// Selects an object into a device context for the lifetime of this guard, then restores the
// object that was selected before.
class TSelectGuard {
 public:
  TSelectGuard(HDC dc, HGDIOBJ object) : FDC(dc), FOld(SelectObject(dc, object)) {}
  ~TSelectGuard() {
    if (FOld) SelectObject(FDC, FOld);
  }
  TSelectGuard(const TSelectGuard&) = delete;
  TSelectGuard& operator=(const TSelectGuard&) = delete;

 private:
  HDC FDC;
  HGDIOBJ FOld;
};
