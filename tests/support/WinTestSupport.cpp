#include "WinTestSupport.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "forms/WideText.h"

void UseUnmanagedWindows() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const wchar_t* name = wcsrchr(path, L'\\');
  std::wstring key = std::wstring(L"Software\\Wine\\AppDefaults\\") + (name ? name + 1 : path) + L"\\X11 Driver";
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
      ERROR_SUCCESS)
    return;
  const wchar_t value[] = L"N";
  RegSetValueExW(handle, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
  RegCloseKey(handle);
}

// Before any test makes its first window.
const bool kUnmanagedWindows = (UseUnmanagedWindows(), true);

void TAppTest::SetUp() {
  FApp = std::make_unique<TApplication>();
  FSaved = std::exchange(Application, FApp.get());
  Application->Initialize();
}

void TAppTest::TearDown() {
  FApp.reset();
  Application = FSaved;
  // Nothing of this test is left in the queue for the next one.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Application->ProcessMessages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

TBoxWatcher::TBoxWatcher(const std::string& caption, int holdMs)
    : FCaption(Utf8ToWide(caption)), FHoldMs(holdMs), FThread([this] { Watch(); }) {}

TBoxWatcher::~TBoxWatcher() {
  FStop = true;
  FThread.join();
}

std::vector<std::string> TBoxWatcher::Texts() {
  std::lock_guard<std::mutex> lock(FLock);
  return FTexts;
}

namespace {

struct TBoxSearch {
  const std::wstring* Caption;
  std::vector<HWND> Boxes;
};

// Nothing here sends a message: the watcher must never wait for the test's thread, which may be
// waiting for the watcher.
BOOL CALLBACK CollectBox(HWND window, LPARAM param) {
  auto search = reinterpret_cast<TBoxSearch*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t className[32] = {};
  wchar_t caption[256] = {};
  GetClassNameW(window, className, 32);
  InternalGetWindowText(window, caption, 256);
  if (process == GetCurrentProcessId() && IsWindowVisible(window) && std::wstring(className) == L"#32770" &&
      *search->Caption == caption)
    search->Boxes.push_back(window);
  return TRUE;
}

}  // namespace

void TBoxWatcher::Watch() {
  using namespace std::chrono;
  struct TSeen {
    steady_clock::time_point Since, Pressed;
    bool HasPressed = false;
  };
  std::map<HWND, TSeen> seen;
  while (!FStop) {
    TBoxSearch search{&FCaption, {}};
    EnumWindows(&CollectBox, reinterpret_cast<LPARAM>(&search));
    FMostOpen = std::max(FMostOpen.load(), int(search.Boxes.size()));
    FOpen = !search.Boxes.empty();
    std::erase_if(seen, [&](const auto& entry) {
      return std::find(search.Boxes.begin(), search.Boxes.end(), entry.first) == search.Boxes.end();
    });
    auto now = steady_clock::now();
    for (HWND box : search.Boxes) {
      auto [at, isNew] = seen.try_emplace(box, TSeen{now, now, false});
      TSeen& state = at->second;
      if (!state.HasPressed && now - state.Since >= milliseconds(FHoldMs)) {
        // The text as the box itself shows it, read back from its static control (with a time
        // limit, in case the box closes meanwhile).
        wchar_t text[512] = {};
        DWORD_PTR length = 0;
        HWND label = GetDlgItem(box, 0xFFFF);
        if (!label || !SendMessageTimeoutW(label, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 1000,
                                           &length))
          wcscpy(text, L"<no text in control 0xFFFF>");
        {
          std::lock_guard<std::mutex> lock(FLock);
          FTexts.push_back(WideToUtf8(text));
        }
        PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        state.HasPressed = true;
        state.Pressed = now;
      } else if (state.HasPressed && now - state.Pressed > milliseconds(1000)) {
        PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);  // the first press was lost
        state.Pressed = now;
      }
    }
    Sleep(2);
  }
}
