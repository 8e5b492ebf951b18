#pragma once
// What the framework tests share: the test form of TestForm.lfm and its probe component.
#include <functional>
#include <string>
#include <vector>

#include "forms/Forms.h"
#include "forms/Menus.h"
#include "forms/Timers.h"
#include "tests/support/WinTestSupport.h"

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
  std::string CreateError;                   // FormCreate raises this when not empty
  std::function<void(int tick)> OnTick;      // Timer1Timer, with the tick's number from 1
  std::function<void(TMessage&)> OnMessage;  // runs before the form's own window procedure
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

// The framework tests' fixture: the probe class registered and the log cleared.
class TFormsTest : public TAppTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};
