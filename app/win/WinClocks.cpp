#include "app/win/WinClocks.h"

#include <algorithm>
#include <chrono>

namespace {

// Posted to the application window when a removed clock's form is to be freed.
UINT FreeClocksMessage() {
  static const UINT message = RegisterWindowMessageW(L"Quorvane.Lumidal.FreeClocks");
  return message;
}

}  // namespace

TWinClocks::TWinClocks() {
  FTickTimer.SetEnabled(false);
  FTickTimer.SetOnTimer([this](TObject*) { FSet.Ticker().Fired(); });
  Application->HookMainWindow(this, [this](TMessage& message) {
    if (message.Msg != FreeClocksMessage()) return false;
    FreeDiscarded();
    message.Result = 0;
    return true;
  });
}

// The forms are the application's, which frees them all as its message loop ends. Those it still
// holds (its loop did not run to its end) go here, before the set whose ticker they leave.
TWinClocks::~TWinClocks() {
  if (Application == nullptr) return;
  Application->UnhookMainWindow(this);
  std::vector<TComponent*> left;
  for (int i = 0; i < Application->ComponentCount(); ++i) {
    TComponent* component = Application->Components(i);
    const bool open = std::any_of(FForms.begin(), FForms.end(), [&](const TOpen& o) { return o.Form == component; });
    if (open || std::find(FDiscarded.begin(), FDiscarded.end(), component) != FDiscarded.end())
      left.push_back(component);
  }
  for (auto form = left.rbegin(); form != left.rend(); ++form) {
    if (*form == Form1) Form1 = nullptr;
    (*form)->Free();
  }
}

TForm1* TWinClocks::Form(int number) const {
  const auto found =
      std::find_if(FForms.begin(), FForms.end(), [&](const TOpen& open) { return open.Number == number; });
  return found != FForms.end() ? found->Form : nullptr;
}

TClockController& TWinClocks::OpenClock(int number) {
  TForm1* form = nullptr;
  if (number == 1) {
    Application->CreateForm(Form1, FSet, number);
    form = Form1;
  } else {
    Application->CreateForm(form, FSet, number);
    form->Show();
  }
  FForms.push_back({number, form});
  return form->Controller();
}

void TWinClocks::DiscardClock(TClockController& clock) {
  const auto found =
      std::find_if(FForms.begin(), FForms.end(), [&](const TOpen& open) { return &open.Form->Controller() == &clock; });
  if (found == FForms.end()) return;
  TForm1* form = found->Form;
  FForms.erase(found);
  form->Hide();
  FDiscarded.push_back(form);
  PostMessageW(Application->Handle(), FreeClocksMessage(), 0, 0);
}

void TWinClocks::FreeDiscarded() {
  std::vector<TForm1*> forms;
  forms.swap(FDiscarded);
  for (TForm1* form : forms) form->Free();
}

void TWinClocks::ShowError(const std::string& message) { Application->HandleException(Exception(message)); }

// A timer of the message loop fires no earlier than asked; one of 0 ms would not fire at all.
void TWinClocks::StartTickTimer(unsigned milliseconds) {
  FTickTimer.SetEnabled(false);
  FTickTimer.SetInterval(std::max(milliseconds, 1u));
  FTickTimer.SetEnabled(true);
}

// Reads the steady clock to the millisecond: GetTickCount64 moves in steps of about 16 ms.
uint64_t TWinClocks::SteadyMilliseconds() const {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}
