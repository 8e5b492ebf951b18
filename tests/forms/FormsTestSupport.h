#pragma once
// What the framework tests share: the test form of TestForm.lfm and its probe component, an
// application of each test's own, a watcher that reads and closes the real error boxes, and a
// message pump with a time limit.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "forms/Forms.h"
#include "forms/Menus.h"
#include "forms/Timers.h"

// Everything the test form and its probes report, in order.
extern std::vector<std::string> gLog;

// A component that reports its stored values, its reference, its loading and its destruction.
class TProbe : public TComponent {
 public:
  using TComponent::TComponent;
  ~TProbe() override;
  void ReadProperty(const TFormProperty& property, TReader& reader) override;
  void Loaded() override;
  TProbe* Buddy = nullptr;
};

class TTestForm : public TForm {
 public:
  static constexpr const char* ClassName() { return "TTestForm"; }
  explicit TTestForm(TComponent* AOwner);

  TProbe* Probe1 = nullptr;
  TProbe* Probe2 = nullptr;
  TTimer* Timer1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* First1 = nullptr;
  TMenuItem* Sub1 = nullptr;
  TMenuItem* RadioA = nullptr;
  TMenuItem* RadioB = nullptr;
  TMenuItem* Last1 = nullptr;

  // What the handlers do besides reporting, set by each test.
  std::string CreateError;                  // FormCreate raises this when not empty
  std::function<void(int tick)> OnTick;     // Timer1Timer, with the tick's number from 1
  std::function<void(TMessage&)> OnMessage; // runs before the form's own window procedure
  int Ticks = 0;
  std::vector<TObject*> Clicked;

  void ReadProperty(const TFormProperty& property, TReader& reader) override;
  void Loaded() override;

 protected:
  void WndProc(TMessage& message) override;

 private:
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void ItemClick(TObject* Sender);
};

extern TTestForm* TestForm1;

// Each test gets an application of its own (Application points to it), so that one test's main
// form, WM_QUIT or title does not reach the next.
class TFormsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<TApplication> FApp;

 private:
  TApplication* FSaved = nullptr;
};

// Runs the message loop through ProcessMessages until `done` holds or `timeoutMs` has passed;
// returns whether `done` held.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000);

// Watches, from a thread of its own, for message boxes with the given caption in this process:
// reads each box's text from the box itself, keeps it open for `holdMs`, then presses its OK
// button. Counts how many such boxes were ever open at once.
class TBoxWatcher {
 public:
  TBoxWatcher(const std::string& caption, int holdMs = 0);
  ~TBoxWatcher();
  std::vector<std::string> Texts();
  int MostOpenAtOnce() const { return FMostOpen; }
  // Whether a box is open right now.
  bool Open() const { return FOpen; }

 private:
  void Watch();
  std::wstring FCaption;
  int FHoldMs;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FOpen{false};
  std::atomic<int> FMostOpen{0};
  std::mutex FLock;
  std::vector<std::string> FTexts;
  std::thread FThread;
};
