#pragma once
// Shows a text (the date) while the pointer rests on the clock window: a tooltip of the system's,
// below the pointer, from when the system says the pointer hovers until it leaves or a button is
// pressed, and never over an open menu. The tooltip window is made when first shown.
#include <windows.h>

#include <functional>
#include <string>

#include "base/Handles.h"
#include "forms/WndProc.h"

class THoverTip {
 public:
  // `window` gives the window whose hovering shows the tip (it may be made anew).
  explicit THoverTip(std::function<HWND()> window) : FWindow(std::move(window)) {}
  void SetText(const std::string& text);
  // A message of the window: the pointer moving, resting or leaving, a button pressed.
  void WindowMessage(const TMessage& message);
  void Hide();

 private:
  void Show();

  std::function<HWND()> FWindow;
  TWindowHandle FTip;
  std::wstring FText;
};
