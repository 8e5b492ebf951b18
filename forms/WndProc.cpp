#include "forms/WndProc.h"

#include <array>
#include <memory>
#include <utility>

#include "base/OSError.h"

namespace {

// The methods bound to the pool's procedures. A running procedure holds its own reference, so a
// method freed while its message is being handled lives until the handler returns. The table is
// never destroyed: a window may still call its procedure while the program's statics go away.
using TSlotMethods = std::array<std::shared_ptr<TWndMethod>, kObjectInstanceCount>;
TSlotMethods& gSlotMethods = *new TSlotMethods();

LRESULT CallSlot(int slot, HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<TWndMethod> method = gSlotMethods[size_t(slot)];
  if (!method) return DefWindowProcW(window, msg, wParam, lParam);
  TMessage message{msg, wParam, lParam, 0};
  GuardedCall([&] { (*method)(message); });
  return message.Result;
}

template <int Slot>
LRESULT CALLBACK SlotProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallSlot(Slot, window, msg, wParam, lParam);
}

template <size_t... Slots>
constexpr std::array<WNDPROC, sizeof...(Slots)> MakeSlotProcs(std::index_sequence<Slots...>) {
  return {&SlotProc<int(Slots)>...};
}

constexpr std::array<WNDPROC, kObjectInstanceCount> kSlotProcs =
    MakeSlotProcs(std::make_index_sequence<kObjectInstanceCount>());

const wchar_t kUtilWindowClass[] = L"LumidalUtilWindow";

void RegisterUtilWindowClass(WNDPROC procedure) {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kUtilWindowClass;
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastOSError();
  registered = true;
}

}  // namespace

WNDPROC MakeObjectInstance(TWndMethod method) {
  for (size_t slot = 0; slot < gSlotMethods.size(); ++slot) {
    if (!gSlotMethods[slot]) {
      gSlotMethods[slot] = std::make_shared<TWndMethod>(std::move(method));
      return kSlotProcs[slot];
    }
  }
  throw Exception("No window procedure left for another object (" + std::to_string(kObjectInstanceCount) +
                  " are in use)");
}

void FreeObjectInstance(WNDPROC procedure) {
  for (size_t slot = 0; slot < kSlotProcs.size(); ++slot)
    if (kSlotProcs[slot] == procedure) gSlotMethods[slot].reset();
}

TUtilWindow::TUtilWindow(THandler handler, bool messageOnly) : FHandler(std::move(handler)) {
  RegisterUtilWindowClass(&TUtilWindow::WindowProc);
  FHandle = CreateWindowExW(0, kUtilWindowClass, L"", WS_POPUP, 0, 0, 0, 0, messageOnly ? HWND_MESSAGE : nullptr,
                            nullptr, GetModuleHandleW(nullptr), this);
  if (FHandle == nullptr) RaiseLastOSError();
}

TUtilWindow::~TUtilWindow() {
  // The messages of the window's last moments no longer reach a handler that is going away.
  SetWindowLongPtrW(FHandle, 0, 0);
  DestroyWindow(FHandle);
}

LRESULT CALLBACK TUtilWindow::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto self = reinterpret_cast<TUtilWindow*>(GetWindowLongPtrW(window, 0));
  if (self != nullptr && self->FHandler) {
    TMessage message{msg, wParam, lParam, 0};
    bool handled = false;
    GuardedCall([&] { handled = self->FHandler(message); });
    if (handled) return message.Result;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}
