#include "app/win/HoverTip.h"

#include <commctrl.h>

#include "base/WideText.h"

namespace {

// The one tool of the tip: the clock's window.
TOOLINFOW HoverTool(HWND window, UINT flags = 0) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = flags;
  tool.hwnd = window;
  tool.uId = 1;
  return tool;
}

}  // namespace

void THoverTip::SetText(const std::string& text) {
  FText = Utf8ToWide(text);
  if (!FTip) return;
  TOOLINFOW tool = HoverTool(FWindow());
  tool.lpszText = FText.data();
  SendMessageW(FTip.Get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void THoverTip::WindowMessage(const TMessage& message) {
  switch (message.Msg) {
    // The pointer moves over the clock (as the twin the layered window posts, or itself where the
    // window is no drag handle): the system is asked to say when it rests, and when it leaves.
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: {
      TRACKMOUSEEVENT track{};
      track.cbSize = sizeof track;
      track.dwFlags = TME_HOVER | TME_LEAVE;
      track.hwndTrack = FWindow();
      track.dwHoverTime = HOVER_DEFAULT;
      TrackMouseEvent(&track);
      return;
    }
    case WM_MOUSEHOVER: Show(); return;
    // A press of a button hides it, as the pointer leaving does.
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSELEAVE: Hide(); return;
  }
}

void THoverTip::Show() {
  // Not over an open menu: the pointer rests there on its way into it.
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  if (GetGUIThreadInfo(GetCurrentThreadId(), &gui) && (gui.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE))) return;
  if (FText.empty()) return;
  const HWND window = FWindow();
  if (!FTip) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    FTip.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, nullptr, nullptr));
    if (!FTip) return;
    TOOLINFOW tool = HoverTool(window, TTF_TRACK | TTF_ABSOLUTE);
    tool.lpszText = FText.data();
    SendMessageW(FTip.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  POINT at;
  GetCursorPos(&at);
  TOOLINFOW tool = HoverTool(window);
  // Below the pointer's tip, where the pointer does not cover it.
  SendMessageW(FTip.Get(), TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y + 20));
  SendMessageW(FTip.Get(), TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void THoverTip::Hide() {
  if (!FTip) return;
  TOOLINFOW tool = HoverTool(FWindow());
  SendMessageW(FTip.Get(), TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}
