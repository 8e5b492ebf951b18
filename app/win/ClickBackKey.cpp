#include "app/win/ClickBackKey.h"

#include <vector>

TClickBackKey& TClickBackKey::Instance() {
  static TClickBackKey key;
  return key;
}

int TClickBackKey::Listen(std::function<void(bool held)> changed) {
  if (FListeners.empty()) {
    FDown[0] = GetAsyncKeyState(VK_LCONTROL) < 0;
    FDown[1] = GetAsyncKeyState(VK_RCONTROL) < 0;
    FHook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHook, GetModuleHandleW(nullptr), 0);
  }
  const int number = FNext++;
  FListeners.emplace(number, std::move(changed));
  return number;
}

void TClickBackKey::Forget(int listener) {
  if (FListeners.erase(listener) == 0 || !FListeners.empty()) return;
  if (FHook) UnhookWindowsHookEx(FHook);
  FHook = nullptr;
  FDown[0] = FDown[1] = false;
}

LRESULT CALLBACK TClickBackKey::KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (key.vkCode == VK_LCONTROL || key.vkCode == VK_RCONTROL || key.vkCode == VK_CONTROL)
      Instance().KeyChanged(key.vkCode, wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Tells the listeners when the key's state changed; no exception leaves the hook.
void TClickBackKey::KeyChanged(DWORD key, bool down) {
  const bool held = Held();
  FDown[key == VK_RCONTROL ? 1 : 0] = down;
  if (Held() == held) return;
  std::vector<std::function<void(bool)>> listeners;
  for (const auto& [number, listener] : FListeners) listeners.push_back(listener);
  for (const auto& listener : listeners) try {
      listener(!held);
    } catch (...) {
    }
}
