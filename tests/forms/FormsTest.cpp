// The application and its forms, with real windows: loading a form from its resource, the order of
// its events, its bounds and border style, timers, the message loop and the error box.
#include "tests/forms/FormsTestSupport.h"

#include "base/WideText.h"

namespace {

using TLog = std::vector<std::string>;

// Gives at most 255 characters, and an empty text when the window has none or the call fails, as
// the buffer starts zeroed.
std::wstring WindowText(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// The outer rectangle in screen coordinates, frame included; all zeros when the call fails, for
// instance on a destroyed window.
RECT WindowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

// RECT has no comparison of its own, so the tests compare this text, and a failure then prints
// both rectangles in readable form, such as "(140, 130, 460, 340)".
std::string Str(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

// --- Creation from the resource ----------------------------------------------------------------

using CreateFormTest = TFormsTest;

// Follows one form through loading by means of the log its parts write, then checks what loading
// left behind: the references, the menu tree and the window.
TEST_F(CreateFormTest, ReadsTheResourceInStreamOrderThenRunsOnCreate) {
  Application->CreateForm(TestForm1);
  ASSERT_NE(TestForm1, nullptr);
  // Compared as a whole, so an extra, missing or moved step fails. References have to wait until
  // all components exist: Probe1 names Probe2, which is read after it, and Probe2 names Probe1 in
  // turn. A value stored twice is set twice, in order, as Probe1's Note shows.
  EXPECT_EQ(gLog, (TLog{"constructed, reference set",
                        // the form's values, in the order stored
                        "TestForm1.Left", "TestForm1.Top", "TestForm1.Width", "TestForm1.Height", "TestForm1.Caption",
                        "TestForm1.BorderStyle", "TestForm1.BorderIcons", "TestForm1.OnCreate", "TestForm1.OnShow",
                        "TestForm1.OnDestroy",
                        // the components' values, then the references, then Loaded, root last
                        "Probe1.Note=first", "Probe1.Note=again", "Probe2.Note=second", "Probe1.Buddy=Probe2",
                        "Probe2.Buddy=Probe1", "Loaded Probe1", "Loaded Probe2", "Loaded TestForm1", "OnCreate",
                        "OnCreate finished"}));
  EXPECT_EQ(Application->MainForm(), TestForm1);
  EXPECT_EQ(TestForm1->Probe1->Buddy, TestForm1->Probe2);
  EXPECT_EQ(TestForm1->Probe2->Buddy, TestForm1->Probe1);

  // Menu items belong to the form and hang in the menu tree where the stream nests them.
  TPopupMenu* menu = TestForm1->PopupMenu1;
  ASSERT_NE(menu, nullptr);
  // Only the top level is counted: First1, the line, Sub1 and Last1. The two radio items hang
  // below Sub1, yet their owner is the form; parent and owner are separate relations.
  ASSERT_EQ(menu->Items()->Count(), 4);
  EXPECT_EQ(menu->Items()->Items(0), TestForm1->First1);
  EXPECT_TRUE(menu->Items()->Items(1)->IsLine());
  EXPECT_EQ(menu->Items()->Items(2), TestForm1->Sub1);
  EXPECT_EQ(menu->Items()->Items(3), TestForm1->Last1);
  ASSERT_EQ(TestForm1->Sub1->Count(), 2);
  EXPECT_EQ(TestForm1->Sub1->Items(0), TestForm1->RadioA);
  EXPECT_EQ(TestForm1->RadioB->Parent(), TestForm1->Sub1);
  EXPECT_EQ(TestForm1->RadioA->Owner(), TestForm1);
  EXPECT_TRUE(TestForm1->RadioA->Checked());
  EXPECT_FALSE(TestForm1->Last1->Enabled());
  EXPECT_EQ(TestForm1->Timer1->Interval(), 20u);

  // The window takes the stored values.
  HWND window = TestForm1->Handle();
  // The right and bottom edges are left plus width and top plus height: the stored form is 320
  // wide and 210 high.
  EXPECT_EQ(Str(WindowRect(window)), Str((RECT{140, 130, 460, 340})));
  EXPECT_EQ(WindowText(window), L"Prüfung ü");
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  // The mask also names the bits that must be absent: no sizing frame and no maximize box. The
  // window belongs to the application's own window and stays hidden, since showing the main form
  // is left to Run.
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(GetWindow(window, GW_OWNER), Application->Handle());
  EXPECT_FALSE(IsWindowVisible(window));
}

class TNoResourceForm : public TForm {
 public:
  // The resource is looked up by this name in capitals, not by the name of the C++ class, which is
  // why the error speaks of TNOSUCHFORM.
  static constexpr const char* ClassName() { return "TNoSuchForm"; }
  using TForm::TForm;
};

// The reference is set while the form is being built, before its resource is read, so a failed
// load has to take it back. The application must not keep the form as main form or as a component
// either.
TEST_F(CreateFormTest, AMissingResourceRaisesAndClearsTheReference) {
  TNoResourceForm* form = nullptr;
  try {
    Application->CreateForm(form);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "No form resource TNOSUCHFORM");
  }
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_EQ(Application->ComponentCount(), 0);
}

TEST_F(CreateFormTest, StoredValuesThatDoNotFitRaise) {
  struct TCase {
    const char* What;
    TFormObject Object;
  };
  // Wraps properties and children in a root object of the test form's class, so that each case
  // states only what is wrong with it.
  auto form = [](std::vector<TFormProperty> props, std::vector<TFormObject> children = {}) {
    return TFormObject{"TTestForm", "F", std::move(props), std::move(children)};
  };
  const TCase cases[] = {
      {"unknown form property", form({{"Color", int32_t(5)}})},
      {"unknown border style", form({{"BorderStyle", TFormIdent{"bsFancy"}}})},
      {"unknown border icon", form({{"BorderIcons", TFormSet{{"biSystemMenu", "biClose"}}}})},
      {"text for a number", form({{"Left", std::string("5")}})},
      {"handler the form lacks", form({{"OnCreate", TFormIdent{"NoSuchHandler"}}})},
      {"unknown timer property", form({}, {{"TTimer", "T", {{"Tag", int32_t(1)}}, {}}})},
      {"negative interval", form({}, {{"TTimer", "T", {{"Interval", int32_t(-1)}}, {}}})},
      {"unknown menu item property",
       form({}, {{"TPopupMenu", "M", {}, {{"TMenuItem", "I", {{"Hint", std::string("x")}}, {}}}}})},
      {"group index out of range",
       form({}, {{"TPopupMenu", "M", {}, {{"TMenuItem", "I", {{"GroupIndex", int32_t(256)}}, {}}}}})},
      {"a timer inside a menu", form({}, {{"TPopupMenu", "M", {}, {{"TTimer", "T", {}, {}}}}})},
  };
  // Without these the cases with components would fail for an unknown class before the reader came
  // to the value under test.
  TReader::RegisterClass<TTimer>("TTimer");
  TReader::RegisterClass<TPopupMenu>("TPopupMenu");
  TReader::RegisterClass<TMenuItem>("TMenuItem");
  for (const auto& c : cases) {
    // A new form for each case keeps what one failed read has already set out of the next. The
    // object goes to the reader directly, with no stream or resource between.
    TTestForm target(nullptr);
    EXPECT_THROW(TReader(target).ReadRoot(c.Object), EReadError) << c.What;
  }
}

// --- Lifecycle ---------------------------------------------------------------------------------

using RunTest = TFormsTest;

// Takes a form through Run from showing to destruction. The first tick notes whether the window
// can be seen, the second asks it to close, which ends the loop, and Run destroys the form before
// it returns.
TEST_F(RunTest, ShowsTheMainFormThenDestroysItInOrder) {
  Application->CreateForm(TestForm1);
  TestForm1->OnTick = [](int tick) {
    if (tick == 1)
      gLog.push_back(std::string("tick, window ") + (IsWindowVisible(TestForm1->Handle()) ? "visible" : "not visible"));
    // Posted rather than sent, so the close is handled by the message loop after this tick's
    // handler has returned, and not inside it.
    if (tick == 2) PostMessageW(TestForm1->Handle(), WM_CLOSE, 0, 0);  // as the system closes a window
  };
  // Drops the entries of loading, which another test checks, so that the log below starts with
  // Run.
  gLog.clear();
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_EQ(Application->ComponentCount(), 0);
  // OnShow before the window is visible; OnDestroy after the loop, once the window is hidden and
  // while all 11 components exist; the window goes before the components, which go last first.
  EXPECT_EQ(gLog,
            (TLog{"OnShow, window not visible", "tick, window visible", "OnDestroy, window not visible, components 10",
                  "~Probe2 form window gone", "~Probe1 form window gone"}));
}

TEST_F(RunTest, ProcessMessagesDeliversTicksAndAQuitEndsRunLater) {
  Application->CreateForm(TestForm1);
  int posted = 0;
  TUtilWindow receiver([&](TMessage& m) {
    if (m.Msg != WM_APP) return false;
    ++posted;
    return true;
  });

  // No messages are handled during the sleep, although the stored interval is 20 ms. Windows does
  // not queue a timer message for each interval missed, so the test can ask for one tick only, not
  // for three.
  Sleep(70);
  Application->ProcessMessages();
  EXPECT_GE(TestForm1->Ticks, 1) << "a due tick is delivered by ProcessMessages";

  PostMessageW(receiver.Handle(), WM_APP, 0, 0);
  // Placed between two posted messages to show that ProcessMessages still delivers the one behind
  // it. The wish to quit is kept, and Run below ends because of it.
  Application->Terminate();
  PostMessageW(receiver.Handle(), WM_APP, 0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(posted, 2) << "every pending message is handled, the quit does not stop ProcessMessages";
  EXPECT_TRUE(Application->Terminated());

  // Run shows the form and ends without waiting, as the loop was told to end before it started.
  gLog.clear();
  Application->Run();
  // Four entries: the two checked here and the two that the probes write when they are destroyed.
  ASSERT_EQ(gLog.size(), 4u);
  EXPECT_EQ(gLog[0], "OnShow, window not visible");
  EXPECT_EQ(gLog[1], "OnDestroy, window not visible, components 10");
}

// --- Bounds and border style -------------------------------------------------------------------

using FormWindowTest = TFormsTest;

// What a hooked window's procedure shares with its test. The procedure holds a reference to this
// object, so it must stay in place for as long as the window can call it. Old is the procedure
// every message is passed on to.
struct THook {
  WNDPROC Old = nullptr;
  WNDPROC Proc = nullptr;
  HWND Window = nullptr;
  std::vector<UINT> Messages;
  std::vector<std::pair<int, int>> SizesSeenOnWmSize;
};

// Replaces the window's procedure as a component does, and chains back to the old one.
void InstallHook(THook& hook, TForm& form) {
  hook.Window = form.Handle();
  // The size is read before the message goes on to the old procedure. It can therefore be right
  // only if the form took over its new bounds before WM_SIZE reached the hook.
  hook.Proc = MakeObjectInstance([&hook, &form](TMessage& m) {
    hook.Messages.push_back(m.Msg);
    if (m.Msg == WM_SIZE) hook.SizesSeenOnWmSize.emplace_back(form.Width(), form.Height());
    m.Result = CallWindowProcW(hook.Old, hook.Window, m.Msg, m.WParam, m.LParam);
  });
  // SetWindowLongPtrW returns the procedure it replaces, which is the one to chain to.
  hook.Old =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hook.Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook.Proc)));
}

TEST_F(FormWindowTest, HookedWmSizeAlreadyReadsTheNewSize) {
  Application->CreateForm(TestForm1);
  // Set before the hook goes in: a change of border style makes a new window, and a hook on the
  // old one would be lost.
  TestForm1->SetBorderStyle(bsNone);
  TestForm1->Show();
  THook hook;
  InstallHook(hook, *TestForm1);

  // How the bounds change: through the form, or by the system behind its back (SetWindowPos).
  enum TChange { kSetWidth, kSetHeight, kSetLeft, kSetBounds, kSystemMovesAndSizes, kSystemMoves };
  struct TCase {
    const char* What;
    TChange Change;
    int Left, Top, Width, Height;  // the values given (those the change takes)
    RECT Expected;
    bool Resized;
  };
  // The cases build on one another, as each starts from the bounds the last one left. "Left" keeps
  // the 250 x 150 set before it, so its right edge is -20 + 250 = 230; the last case keeps 120 x
  // 90 and ends at 50 + 120 = 170 and 60 + 90 = 150.
  const TCase cases[] = {
      {"Width", kSetWidth, 0, 0, 250, 0, {140, 130, 390, 340}, true},
      {"Height", kSetHeight, 0, 0, 0, 150, {140, 130, 390, 280}, true},
      {"Left", kSetLeft, -20, 0, 0, 0, {-20, 130, 230, 280}, false},
      {"SetBounds", kSetBounds, 10, 20, 196, 196, {10, 20, 206, 216}, true},
      {"the system moves and sizes the window", kSystemMovesAndSizes, 30, 40, 120, 90, {30, 40, 150, 130}, true},
      {"the system moves the window only", kSystemMoves, 50, 60, 0, 0, {50, 60, 170, 150}, false},
  };
  for (const auto& c : cases) {
    // Leaves only the sizes of this case to compare.
    hook.SizesSeenOnWmSize.clear();
    switch (c.Change) {
      case kSetWidth: TestForm1->SetWidth(c.Width); break;
      case kSetHeight: TestForm1->SetHeight(c.Height); break;
      case kSetLeft: TestForm1->SetLeft(c.Left); break;
      case kSetBounds: TestForm1->SetBounds(c.Left, c.Top, c.Width, c.Height); break;
      case kSystemMovesAndSizes:
        SetWindowPos(TestForm1->Handle(), nullptr, c.Left, c.Top, c.Width, c.Height, SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      case kSystemMoves:
        SetWindowPos(TestForm1->Handle(), nullptr, c.Left, c.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        break;
    }
    // The form's own record and the real window have to agree, also when the system made the
    // change and no setter of the form was called.
    EXPECT_EQ(Str(TestForm1->BoundsRect()), Str(c.Expected)) << c.What;
    EXPECT_EQ(Str(WindowRect(TestForm1->Handle())), Str(c.Expected)) << c.What;
    int width = c.Expected.right - c.Expected.left, height = c.Expected.bottom - c.Expected.top;
    // A true resize must reach the hook exactly once, with the final size. SetBounds changes four
    // values, but a WM_SIZE for each step would fail here. For a mere move nothing is asked about
    // WM_SIZE.
    if (c.Resized) {
      EXPECT_EQ(hook.SizesSeenOnWmSize, (std::vector<std::pair<int, int>>{{width, height}})) << c.What;
    }
  }
  // The old procedure goes back first; the window would otherwise call the hook after it has been
  // freed.
  SetWindowLongPtrW(hook.Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook.Old));
  FreeObjectInstance(hook.Proc);
}

// A window's border cannot be changed here without replacing the window, so the test checks that
// bounds, caption, visibility and owner pass to the new one, while a foreign procedure does not.
// Code that keeps a handle or a hook has to renew it after such a change.
TEST_F(FormWindowTest, BorderStyleChangeRecreatesTheWindowKeepingItsState) {
  Application->CreateForm(TestForm1);
  TestForm1->SetBounds(100, 90, 300, 200);
  TestForm1->Show();
  THook hook;
  InstallHook(hook, *TestForm1);
  HWND old = TestForm1->Handle();

  TestForm1->SetBorderStyle(bsSingle);  // the same style: nothing happens
  EXPECT_EQ(TestForm1->Handle(), old);

  TestForm1->SetBorderStyle(bsNone);
  HWND renewed = TestForm1->Handle();
  EXPECT_NE(renewed, old);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(Str(WindowRect(renewed)), Str((RECT{100, 90, 400, 290})));
  EXPECT_EQ(Str(TestForm1->BoundsRect()), Str((RECT{100, 90, 400, 290})));
  EXPECT_TRUE(IsWindowVisible(renewed));
  EXPECT_TRUE(TestForm1->Visible());
  EXPECT_EQ(WindowText(renewed), L"Prüfung ü");
  LONG_PTR style = GetWindowLongPtrW(renewed, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
  EXPECT_EQ(GetWindow(renewed, GW_OWNER), Application->Handle());

  // The replaced procedure went with the old window.
  EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(renewed, GWLP_WNDPROC)), hook.Proc);
  // Cleared because the old window may have sent messages through the hook until its end. The
  // message and the new width then go to the new window, and none may arrive here.
  hook.Messages.clear();
  SendMessageW(renewed, WM_APP + 3, 0, 0);
  TestForm1->SetWidth(150);
  EXPECT_TRUE(hook.Messages.empty());
  EXPECT_EQ(TestForm1->Width(), 150);
  // Nothing has to be put back first, since the hooked window no longer exists.
  FreeObjectInstance(hook.Proc);

  // Border icons re-create the window too; a hidden form stays hidden.
  TestForm1->Hide();
  TestForm1->SetBorderStyle(bsSizeable);
  // biMinimize is left out, so the style below must lack WS_MINIMIZEBOX while it has the maximize
  // box.
  TestForm1->SetBorderIcons(biSystemMenu | biMaximize);
  EXPECT_FALSE(IsWindowVisible(TestForm1->Handle()));
  EXPECT_EQ(GetWindowLongPtrW(TestForm1->Handle(), GWL_STYLE) &
                (WS_THICKFRAME | WS_SYSMENU | WS_MAXIMIZEBOX | WS_MINIMIZEBOX),
            WS_THICKFRAME | WS_SYSMENU | WS_MAXIMIZEBOX);
}

// The setters only record values until HandleNeeded creates the window, which then starts with
// them: 33 + 196 = 229 for the right edge and 44 + 195 = 239 for the bottom. Handle returns that
// same window afterwards.
TEST_F(FormWindowTest, ValuesSetBeforeTheWindowExistsAreItsStartValues) {
  TTestForm form(Application);
  form.SetBounds(33, 44, 196, 195);
  form.SetBorderStyle(bsNone);
  form.SetCaption("Lumidal");
  EXPECT_FALSE(form.HandleAllocated());
  HWND window = form.HandleNeeded();
  EXPECT_TRUE(form.HandleAllocated());
  EXPECT_EQ(Str(WindowRect(window)), Str((RECT{33, 44, 229, 239})));
  EXPECT_EQ(WindowText(window), L"Lumidal");
  EXPECT_EQ(form.Handle(), window);
}

// --- Timers ------------------------------------------------------------------------------------

using TimerTest = TFormsTest;

// A timer runs only while it is enabled, its interval is not 0 and it has a handler. The test
// takes away each of the three in turn and pumps messages for a while to see that no tick comes.
TEST_F(TimerTest, TicksWhileEnabledStopsWhenDisabledAndRestarts) {
  TTimer timer(nullptr);
  int ticks = 0;
  EXPECT_EQ(timer.Interval(), 1000u);
  EXPECT_TRUE(timer.Enabled());
  // The default of 1000 ms is shortened before the handler is set, so the timer starts with the
  // short interval at once.
  timer.SetInterval(15);
  timer.SetOnTimer([&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    if (++ticks == 3) timer.SetEnabled(false);
  });
  EXPECT_TRUE(PumpUntil([&] { return ticks == 3; }));
  // The condition is never true, so this just pumps messages for the time given, about eight
  // intervals. A tick left over after the timer was disabled would be counted.
  PumpUntil([] { return false; }, 120);
  EXPECT_EQ(ticks, 3) << "disabled in its own tick";

  timer.SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 4; }));
  // Enabled is not touched, so the next interval above 0 is enough to start the timer again.
  timer.SetInterval(0);
  int stoppedAt = ticks;
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(ticks, stoppedAt) << "interval 0 stops it";

  timer.SetInterval(15);
  EXPECT_TRUE(PumpUntil([&] { return ticks > stoppedAt; }));
  timer.SetOnTimer(nullptr);
  stoppedAt = ticks;
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(ticks, stoppedAt) << "no handler stops it";
}

// Neither Run nor Show is called: the stored timer starts with loading, and any loop that delivers
// messages makes it tick, with the form still hidden.
TEST_F(TimerTest, AStoredTimerCountsFromLoading) {
  Application->CreateForm(TestForm1);
  EXPECT_TRUE(PumpUntil([] { return TestForm1->Ticks >= 2; }));
}

// --- The error box -----------------------------------------------------------------------------

using ErrorBoxTest = TFormsTest;

TEST_F(ErrorBoxTest, AnErrorInOnCreateIsShownAndStartUpGoesOn) {
  Application->SetTitle("Quorvane Desktop Clock");
  // Made before the form because the box is modal: CreateForm does not return until it has been
  // closed.
  TBoxWatcher watcher("Quorvane Desktop Clock");
  // The form's handlers are bound while it is built; this one is told to fail before that.
  struct TFailingForm : TTestForm {
    // Makes this class load the test form's resource, as there is none under its own name.
    static constexpr const char* ClassName() { return "TTestForm"; }
    explicit TFailingForm(TComponent* owner) : TTestForm(owner) { CreateError = "Ungültiger Datentyp für 'Glass'"; }
  };
  TFailingForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(watcher.Texts(), (TLog{"Ungültiger Datentyp für 'Glass'"}));
  // Unlike a failed load, a failed OnCreate leaves the form in place: the reference stays set and
  // it becomes the main form.
  EXPECT_EQ(gLog.back(), "OnCreate") << "the rest of the handler is skipped";
  EXPECT_EQ(Application->MainForm(), form);
  EXPECT_EQ(WindowText(Application->Handle()), L"Quorvane Desktop Clock");
}

TEST_F(ErrorBoxTest, ErrorsWhileABoxIsOpenAreShownAfterItOnceEach) {
  Application->SetTitle("Tick errors");
  TBoxWatcher watcher("Tick errors", 250);
  Application->CreateForm(TestForm1);
  int ticksWhileOpen = 0;
  // The first tick's error opens a box, whose own loop delivers the next ticks. Their common error
  // waits once and gets the second box; repeats raised while that one is open are dropped. With
  // two texts recorded, a tick stops the timer before it asks the loop to end, and returns without
  // throwing.
  TestForm1->OnTick = [&](int tick) {
    if (watcher.Texts().size() == 2) {
      TestForm1->Timer1->SetEnabled(false);
      Application->Terminate();
      return;
    }
    if (watcher.Open()) ++ticksWhileOpen;
    // The first tick fails one way, every later tick another way, the same each time.
    throw Exception(tick == 1 ? "the first tick failed" : "a later tick failed");
  };
  Application->Run();
  // One box at a time; what failed while the first was open came after it, once, although the
  // same error was raised on every tick meanwhile.
  EXPECT_GE(ticksWhileOpen, 3) << "ticks go on inside the box's loop";
  EXPECT_EQ(watcher.Texts(), (TLog{"the first tick failed", "a later tick failed"}));
  EXPECT_EQ(watcher.MostOpenAtOnce(), 1);
}

TEST_F(ErrorBoxTest, AnErrorInAWindowProcedureIsShownAndTheWindowGoesOn) {
  Application->SetTitle("Window errors");
  TBoxWatcher watcher("Window errors");
  Application->CreateForm(TestForm1);
  HWND window = TestForm1->Handle();
  // A C++ exception must not pass through the system code that calls a window procedure, so it has
  // to be caught and shown at that border. Both kinds of procedure are tried: the form's own and
  // one made by MakeObjectInstance.
  TestForm1->OnMessage = [](TMessage& m) {
    if (m.Msg == WM_APP + 7) throw Exception("the form's procedure failed");
  };
  // A procedure bound to an object, as a component hooks a window.
  WNDPROC hook = MakeObjectInstance([](TMessage& m) {
    if (m.Msg == WM_APP + 8) throw Exception("the hook failed");
    m.Result = 42;
  });

  SendMessageW(window, WM_APP + 7, 0, 0);
  // A procedure that failed answers 0. The next call shows that it still works, as it reaches the
  // line that sets 42.
  EXPECT_EQ(CallWindowProcW(hook, window, WM_APP + 8, 0, 0), 0);
  EXPECT_EQ(CallWindowProcW(hook, window, WM_APP + 9, 0, 0), 42);
  SetWindowTextW(window, L"still working");
  EXPECT_EQ(WindowText(window), L"still working");
  EXPECT_EQ(watcher.Texts(), (TLog{"the form's procedure failed", "the hook failed"}));
  FreeObjectInstance(hook);
}

// Called for each child of the box until it returns FALSE, at the first control of the icon type.
// The second argument carries the address of the handle to fill in, which stays null when no child
// fits.
BOOL CALLBACK FindIconControl(HWND child, LPARAM found) {
  if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

TEST_F(ErrorBoxTest, TheBoxHasTheErrorIconAndOnlyAnOkButton) {
  Application->SetTitle("Icon check");
  std::atomic<bool> checked{false};
  // HandleException blocks until its box is closed, so a second thread has to look at the box and
  // close it. It tries up to 1000 times with pauses of 3 ms; the flag is atomic because both
  // threads use it.
  std::thread inspector([&] {
    for (int i = 0; i < 1000 && !checked; ++i) {
      // "#32770" is the window class of the system's dialogs, and the title is the application's.
      // The box may be found before it is shown, hence the test for visibility.
      HWND box = FindWindowW(L"#32770", L"Icon check");
      if (box && IsWindowVisible(box)) {
        // The icon control holds the system's error icon; the one button is OK.
        HWND iconControl = nullptr;
        EnumChildWindows(box, &FindIconControl, reinterpret_cast<LPARAM>(&iconControl));
        HICON icon = reinterpret_cast<HICON>(SendMessageW(iconControl, STM_GETICON, 0, 0));
        EXPECT_EQ(icon, LoadIconW(nullptr, MAKEINTRESOURCEW(32513) /* IDI_ERROR */));
        EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
        EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
        checked = true;
        // Comes after the checks, since the controls go with the box. Posting does not wait for
        // the click to be handled.
        PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
      }
      Sleep(3);
    }
  });
  Application->HandleException(Exception("text"));
  // The thread uses local variables of this test, so it has to end before the result is read and
  // they go.
  inspector.join();
  EXPECT_TRUE(checked);
}

// --- Application -------------------------------------------------------------------------------

TEST_F(RunTest, ExeNameIsTheFullPathOfThisProgram) {
  // A full path has a colon and a backslash after its drive letter. The file name is the last 15
  // characters, and without its extension it serves as the title, as none is set in this test.
  std::string exe = Application->ExeName();
  EXPECT_EQ(exe.substr(1, 2), ":\\");
  EXPECT_EQ(exe.substr(exe.size() - 15), "forms_tests.exe");
  EXPECT_EQ(Application->Title(), "forms_tests");
}

}  // namespace
