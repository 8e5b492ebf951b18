/*
 * Support for tests that open real windows: a registry setting written during static
 * initialization, a fixture that swaps the global Application, a timed message loop, a box-closing
 * thread and resource counts. PumpUntil pumps whatever Application points to, so it must be set
 * first. A TBoxWatcher polls beside the test's thread, shares its results through atomics and a
 * locked list, and closes a box by posting clicks to it. The resource counts try the Windows calls
 * first and fall back to system tables.
 */
#include "tests/support/WinTestSupport.h"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>

#include "base/WideText.h"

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
  // The size is in bytes and includes the terminator: two wchar_t of two bytes, so 4.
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
  // Destroyed while Application still points to it, so code run by its destruction sees this
  // application and not the previous one.
  FApp.reset();
  Application = FSaved;
  // Nothing of this test is left in the queue for the next one.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

bool WineDeviation(bool deviates) {
  static const bool underWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return underWine && deviates;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Application->ProcessMessages();
    // Checked after pumping and before the deadline, so even a timeout of 0 pumps once and tests
    // the condition once.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    // Returns on new input or after 5 ms, so a condition that another thread makes true without a
    // message is still noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// The thread starts inside the initializer list; FThread is declared last in the class so that the
// members Watch uses are already constructed.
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
  // GetWindowTextW would send WM_GETTEXT to a window of this same process; this call reads the
  // stored caption instead.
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
    // Closed boxes are forgotten, so a later box that gets the same handle value is timed and read
    // as a new one.
    std::erase_if(seen, [&](const auto& entry) {
      return std::find(search.Boxes.begin(), search.Boxes.end(), entry.first) == search.Boxes.end();
    });
    auto now = steady_clock::now();
    for (HWND box : search.Boxes) {
      // An entry already there is left as it is, so Since stays the first sighting. With FHoldMs
      // 200, a box first seen at 1000 ms is pressed in the first round at or after 1200 ms; with
      // 0, in the round that finds it.
      auto [at, isNew] = seen.try_emplace(box, TSeen{now, now, false});
      TSeen& state = at->second;
      if (!state.HasPressed && now - state.Since >= milliseconds(FHoldMs)) {
        // The text as the box itself shows it, read back from its static control (with a time
        // limit, in case the box closes meanwhile).
        wchar_t text[512] = {};
        DWORD_PTR length = 0;
        HWND label = GetDlgItem(box, 0xFFFF);
        if (!label ||
            !SendMessageTimeoutW(label, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 1000, &length))
          wcscpy(text, L"<no text in control 0xFFFF>");
        {
          // Recorded before the press, so the text is already in the list when the click closes
          // the box.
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

namespace {

// The layouts Wine 8 fills: an entry of its GDI handle table (24 bytes on both targets; the
// object's type is the byte after the two 16-bit fields that follow the object pointer, 0 for a
// free entry), and an entry of the system's handle list (SystemHandleInformation, class 16).
struct TWineGdiEntry {
  uint64_t Object;
  uint32_t Owner;
  uint16_t Unique;
  uint8_t Type;
  uint8_t Flags;
  uint64_t UserPointer;
};
static_assert(sizeof(TWineGdiEntry) == 24);
constexpr size_t kGdiTableEntries = 0x10000;

struct TSystemHandleEntry {
  USHORT ProcessId;
  USHORT CreatorBackTraceIndex;
  UCHAR ObjectType;
  UCHAR Attributes;
  USHORT Handle;
  PVOID Object;
  ULONG GrantedAccess;
};

long CountHandles() {
  DWORD count = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) return long(count);
  using TQuery = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<TQuery>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  std::vector<uint8_t> buffer(size_t(1) << 20);
  ULONG length = 0;
  // Any nonzero status is taken as a buffer too small: 1 MiB doubles up to 64 MiB, and a failure
  // at that size gives -1.
  while (query(16, buffer.data(), ULONG(buffer.size()), &length) != 0) {
    if (buffer.size() >= (size_t(64) << 20)) return -1;
    buffer.resize(buffer.size() * 2);
  }
  const ULONG entries = *reinterpret_cast<const ULONG*>(buffer.data());
  // The entries hold a pointer, so they start at pointer alignment after the 4-byte count: offset
  // 8 in a 64-bit build, 4 in a 32-bit one.
  auto entry = reinterpret_cast<const TSystemHandleEntry*>(buffer.data() + sizeof(void*));
  const USHORT self = USHORT(GetCurrentProcessId());
  return long(
      std::count_if(entry, entry + entries, [self](const TSystemHandleEntry& e) { return e.ProcessId == self; }));
}

long CountGdiObjects() {
  // A count of 0 can mean no objects or a failed call; clearing the error first lets the check
  // below tell a stub from a true 0.
  SetLastError(0);
  const DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (count != 0 || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return long(count);
  // The table's address in the process environment block (GdiSharedHandleTable).
  PROCESS_BASIC_INFORMATION process{};
  if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &process, sizeof process, nullptr) != 0)
    return -1;
  auto peb = reinterpret_cast<const uint8_t*>(process.PebBaseAddress);
  auto table = *reinterpret_cast<const TWineGdiEntry* const*>(peb + (sizeof(void*) == 8 ? 0xF8 : 0x94));
  if (table == nullptr) return -1;
  return long(std::count_if(table, table + kGdiTableEntries, [](const TWineGdiEntry& e) { return e.Type != 0; }));
}

}  // namespace

TProcessResources CurrentProcessResources() {
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  return {CountHandles(), CountGdiObjects(), memory.PagefileUsage};
}
