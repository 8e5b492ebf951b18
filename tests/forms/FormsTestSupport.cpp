/*
 * Turns the life of a test form into log lines that tests can compare in order. The form and its
 * probes append to gLog as values are read, loading completes, handlers run and probes are
 * destroyed. The global TestForm1 lets this code ask whether the reference is already set and
 * whether the window still exists. The fixture resets both before the base setup.
 */
#include "tests/forms/FormsTestSupport.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "base/WideText.h"

std::vector<std::string> gLog;
TTestForm* TestForm1 = nullptr;

// --- TProbe ------------------------------------------------------------------------------------

TProbe::~TProbe() {
  // Handle() is asked for only when the form exists and reports an allocated window, so this check
  // works without either.
  HWND window = TestForm1 && TestForm1->HandleAllocated() ? TestForm1->Handle() : nullptr;
  gLog.push_back("~" + Name() + " form window " + (window ? "alive" : "gone"));
}

void TProbe::ReadProperty(const TFormProperty& p, TReader& reader) {
  if (p.Name == "Note") {
    gLog.push_back(Name() + ".Note=" + StringValue(p));
  } else if (p.Name == "Buddy") {
    // Buddy is set when the reader calls back with the target. A target of another class leaves
    // Buddy null, yet its name is still logged.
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
  // Logged before the base reads the value, so a property whose reading throws still leaves its
  // line.
  gLog.push_back(Name() + "." + p.Name);
  TForm::ReadProperty(p, reader);
}

void TTestForm::Loaded() {
  TForm::Loaded();
  gLog.push_back("Loaded " + Name());
}

void TTestForm::WndProc(TMessage& message) {
  // The hook runs first and gets the message by reference, so its changes reach the base
  // procedure, which runs afterwards unless the hook throws.
  if (OnMessage) OnMessage(message);
  TForm::WndProc(message);
}

void TTestForm::FormCreate(TObject* Sender) {
  gLog.push_back(std::string("OnCreate") + (Sender == this ? "" : " with a foreign sender"));
  // Throwing here leaves "OnCreate" in the log without "OnCreate finished".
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
  // A sender that is not a menu item is logged as "?" and still recorded in Clicked.
  auto item = dynamic_cast<TMenuItem*>(Sender);
  gLog.push_back("Click " + (item ? item->Name() : std::string("?")));
  Clicked.push_back(Sender);
}

// --- Fixture and helpers -----------------------------------------------------------------------

void TFormsTest::SetUp() {
  TReader::RegisterClass<TProbe>("TProbe");
  gLog.clear();
  TestForm1 = nullptr;
  TAppTest::SetUp();
}

void TFormsTest::TearDown() {
  TAppTest::TearDown();
  // Cleared only after the base teardown, because a probe destroyed during it reads this pointer.
  TestForm1 = nullptr;
}
