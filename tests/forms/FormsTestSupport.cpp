#include "FormsTestSupport.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "forms/WideText.h"

namespace {

// On a display without a window manager, Wine waits two seconds for the manager that never comes
// each time a window it handed to one is hidden. This program's windows are not handed to a window
// manager at all (a setting of Wine's for this program alone, read when its first window is made):
// the windows behave the same, without the wait.
const bool kUnmanagedWindows = [] {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\forms_tests.exe\\X11 Driver", 0, nullptr, 0,
                      KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const wchar_t value[] = L"N";
  RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
  RegCloseKey(key);
  return true;
}();

}  // namespace

std::vector<std::string> gLog;
TTestForm* TestForm1 = nullptr;

// --- TProbe ------------------------------------------------------------------------------------

TProbe::~TProbe() {
  HWND window = TestForm1 && TestForm1->HandleAllocated() ? TestForm1->Handle() : nullptr;
  gLog.push_back("~" + Name() + " form window " + (window ? "alive" : "gone"));
}

void TProbe::ReadProperty(const TFormProperty& p, TReader& reader) {
  if (p.Name == "Note") {
    gLog.push_back(Name() + ".Note=" + StringValue(p));
  } else if (p.Name == "Buddy") {
    reader.Reference(p, [this](TComponent* target) {
      Buddy = dynamic_cast<TProbe*>(target);
      gLog.push_back(Name() + ".Buddy=" + target->Name());
    });
  } else {
    TComponent::ReadProperty(p, reader);
  }
}

void TProbe::Loaded() {
  TComponent::Loaded();
  gLog.push_back("Loaded " + Name());
}

// --- TTestForm ---------------------------------------------------------------------------------

TTestForm::TTestForm(TComponent* AOwner) : TForm(AOwner) {
  gLog.push_back(std::string("constructed, reference ") + (TestForm1 == this ? "set" : "not set"));
  PublishMethod("FormCreate", &TTestForm::FormCreate);
  PublishMethod("FormShow", &TTestForm::FormShow);
  PublishMethod("FormDestroy", &TTestForm::FormDestroy);
  PublishMethod("Timer1Timer", &TTestForm::Timer1Timer);
  PublishMethod("ItemClick", &TTestForm::ItemClick);
  PublishField("Probe1", Probe1);
  PublishField("Probe2", Probe2);
  PublishField("Timer1", Timer1);
  PublishField("PopupMenu1", PopupMenu1);
  PublishField("First1", First1);
  PublishField("Sub1", Sub1);
  PublishField("RadioA", RadioA);
  PublishField("RadioB", RadioB);
  PublishField("Last1", Last1);
}

void TTestForm::ReadProperty(const TFormProperty& p, TReader& reader) {
  gLog.push_back(Name() + "." + p.Name);
  TForm::ReadProperty(p, reader);
}

void TTestForm::Loaded() {
  TForm::Loaded();
  gLog.push_back("Loaded " + Name());
}

void TTestForm::WndProc(TMessage& message) {
  if (OnMessage) OnMessage(message);
  TForm::WndProc(message);
}

void TTestForm::FormCreate(TObject* Sender) {
  gLog.push_back(std::string("OnCreate") + (Sender == this ? "" : " with a foreign sender"));
  if (!CreateError.empty()) throw Exception(CreateError);
  gLog.push_back("OnCreate finished");
}

void TTestForm::FormShow(TObject*) {
  gLog.push_back(std::string("OnShow, window ") + (IsWindowVisible(Handle()) ? "visible" : "not visible"));
}

void TTestForm::FormDestroy(TObject*) {
  gLog.push_back(std::string("OnDestroy, window ") + (IsWindowVisible(Handle()) ? "visible" : "not visible") +
                 ", components " + std::to_string(ComponentCount()));
}

void TTestForm::Timer1Timer(TObject* Sender) {
  EXPECT_EQ(Sender, Timer1);
  ++Ticks;
  if (OnTick) OnTick(Ticks);
}

void TTestForm::ItemClick(TObject* Sender) {
  auto item = dynamic_cast<TMenuItem*>(Sender);
  gLog.push_back("Click " + (item ? item->Name() : std::string("?")));
  Clicked.push_back(Sender);
}

// --- Fixture and helpers -----------------------------------------------------------------------

void TFormsTest::SetUp() {
  TReader::RegisterClass<TProbe>("TProbe");
  gLog.clear();
  TestForm1 = nullptr;
  FApp = std::make_unique<TApplication>();
  FSaved = std::exchange(Application, FApp.get());
  Application->Initialize();
}

void TFormsTest::TearDown() {
  FApp.reset();
  Application = FSaved;
  TestForm1 = nullptr;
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
