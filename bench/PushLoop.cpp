// push_loop: the bare cost of showing a layered window once a second, for comparison with the
// running clock (bench/clock-cpu.sh measures both). It makes a borderless WS_EX_LAYERED window of
// SIDE x SIDE pixels (196 unless told), fills a 32-bit bitmap once with a translucent disc, and
// pushes it with UpdateLayeredWindow once a second, drawing nothing in between: what is left is
// the system's share of a clock's second.
//
//   push_loop.exe [SIDE] [--dirty W]
//
// --dirty W pushes through UpdateLayeredWindowIndirect naming a W x W rectangle at the centre as
// the only part that changed (the clock's push names its hands' bounds so); the first push is
// whole. The program runs until it is ended.
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT_PTR kTimer = 1;

struct TPushLoop {
  HWND Window = nullptr;
  HDC Memory = nullptr;
  int Side = 196;
  int Dirty = 0;  // 0: whole pushes
  bool First = true;

  void Push() {
    POINT destination{100, 100}, source{0, 0};
    SIZE size{Side, Side};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    HDC screen = GetDC(nullptr);
    if (Dirty > 0 && !First) {
      const int at = (Side - Dirty) / 2;
      RECT dirty{at, at, at + Dirty, at + Dirty};
      UPDATELAYEREDWINDOWINFO info{sizeof info, screen, &destination, &size,     Memory,
                                   &source,     0,      &blend,       ULW_ALPHA, &dirty};
      UpdateLayeredWindowIndirect(Window, &info);
    } else {
      UpdateLayeredWindow(Window, screen, &destination, &size, Memory, &source, 0, &blend, ULW_ALPHA);
    }
    ReleaseDC(nullptr, screen);
    First = false;
  }
};

TPushLoop loop;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kTimer) {
    loop.Push();
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  for (int i = 1; i < __argc; ++i) {
    if (std::strcmp(__argv[i], "--dirty") == 0 && i + 1 < __argc)
      loop.Dirty = std::atoi(__argv[++i]);
    else
      loop.Side = std::atoi(__argv[i]);
  }
  if (loop.Side <= 0 || loop.Dirty < 0 || loop.Dirty > loop.Side) return 2;

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"PushLoop";
  RegisterClassW(&windowClass);
  loop.Window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"PushLoop", L"push_loop", WS_POPUP, 100, 100,
                                loop.Side, loop.Side, nullptr, nullptr, instance, nullptr);

  // A disc of premultiplied grey at alpha 160 on a transparent square.
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), loop.Side, -loop.Side, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<uint32_t*>(bits);
  const double centre = loop.Side / 2.0;
  for (int y = 0; y < loop.Side; ++y)
    for (int x = 0; x < loop.Side; ++x)
      pixels[y * loop.Side + x] = std::hypot(x + 0.5 - centre, y + 0.5 - centre) < centre - 2 ? 0xA0505050 : 0;
  loop.Memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(loop.Memory, bitmap);

  loop.Push();
  ShowWindow(loop.Window, SW_SHOWNOACTIVATE);
  SetTimer(loop.Window, kTimer, 1000, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  SelectObject(loop.Memory, old);
  DeleteDC(loop.Memory);
  DeleteObject(bitmap);
  return 0;
}
