#pragma once
// The framework's window classes, and the binding of each window to the object that makes it.
// A class is registered the first time a window of it is made. The object goes to the window as
// its creation parameter; at WM_NCCREATE, the first message that carries it, the window keeps it
// in its extra bytes, where its procedure finds it for every message after.
#include <windows.h>

#include <string_view>

class TWindowClass {
 public:
  // `decorated`: with the application's icon and the arrow cursor, for the windows a user sees.
  TWindowClass(const wchar_t* name, WNDPROC procedure, UINT style = 0, HBRUSH background = nullptr,
               bool decorated = false)
      : FName(name), FProcedure(procedure), FStyle(style), FBackground(background), FDecorated(decorated) {}
  TWindowClass(const TWindowClass&) = delete;
  TWindowClass& operator=(const TWindowClass&) = delete;

  // A window of the class bound to object; raises EOSError when the system makes none.
  HWND Create(DWORD exStyle, std::string_view caption, DWORD style, int x, int y, int width, int height, HWND parent,
              void* object);

 private:
  void Register();

  const wchar_t* FName;
  WNDPROC FProcedure;
  UINT FStyle;
  HBRUSH FBackground;
  bool FDecorated;
  bool FRegistered = false;
};

// For a window procedure of the framework: the object the window is bound to, nullptr for none
// (a window's messages before WM_NCCREATE, or after UnbindWindow). Binds the object at WM_NCCREATE.
void* BoundObject(HWND window, UINT msg, LPARAM lParam);
template <class T>
T* BoundObject(HWND window, UINT msg, LPARAM lParam) {
  return static_cast<T*>(BoundObject(window, msg, lParam));
}

// The window's later messages find no object and go to DefWindowProc: the object is going away,
// or the window is.
void UnbindWindow(HWND window);
