#include "forms/WndProc.h"

#include <array>
#include <cstdio>
#include <memory>
#include <utility>

#include "base/Exception.h"
#include "forms/WindowClass.h"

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

TErrorSink& GuardedErrorSink() {
  static TErrorSink sink;
  return sink;
}

}  // namespace

TErrorSink SetGuardedErrorSink(TErrorSink sink) { return std::exchange(GuardedErrorSink(), std::move(sink)); }

void ShowGuardedException(const std::exception& error) noexcept {
  try {
    if (const TErrorSink& sink = GuardedErrorSink()) {
      sink(error);
      return;
    }
    std::fprintf(stderr, "%s\n", error.what());
  } catch (...) {
    // The sink failed on its own: nothing more can be shown of this error.
  }
}

void ShowUnknownException() noexcept { ShowGuardedException(Exception("An unknown error occurred")); }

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
  static TWindowClass utilClass(L"LumidalUtilWindow", &TUtilWindow::WindowProc);
  FHandle = utilClass.Create(0, "", WS_POPUP, 0, 0, 0, 0, messageOnly ? HWND_MESSAGE : nullptr, this);
}

TUtilWindow::~TUtilWindow() {
  // The messages of the window's last moments no longer reach a handler that is going away.
  UnbindWindow(FHandle);
  DestroyWindow(FHandle);
}

LRESULT CALLBACK TUtilWindow::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto self = BoundObject<TUtilWindow>(window, msg, lParam);
  if (self == nullptr || !self->FHandler) return DefWindowProcW(window, msg, wParam, lParam);
  return HandleOrDefault(window, msg, wParam, lParam, self->FHandler);
}
