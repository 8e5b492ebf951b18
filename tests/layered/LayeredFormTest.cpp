// The layered window component on a real window: activation and deactivation, the push, the
// message hook's conversions, the popup, resizing and the taskbar switch.
#include <gtest/gtest.h>

#include "base/OSError.h"
#include "forms/Bitmap32Stream.h"
#include "layered/LayeredForm.h"
#include "tests/support/WinTestSupport.h"

namespace {

// A form that notes every message its own window procedure receives.
class TProbeForm : public TForm {
 public:
  using TForm::TForm;
  static constexpr const char* ClassName() { return "TProbeForm"; }
  std::vector<UINT> Received;

 protected:
  void WndProc(TMessage& message) override {
    Received.push_back(message.Msg);
    TForm::WndProc(message);
  }
};

bool Contains(const std::vector<UINT>& messages, UINT msg) {
  return std::find(messages.begin(), messages.end(), msg) != messages.end();
}

class LayeredFormTest : public TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    Application->SetTitle("Layered test");
    form = new TProbeForm(Application);
    form->SetBounds(100, 50, 320, 240);
    form->HandleNeeded();
    layered = new TLayeredForm(form);
    TBitmap32 face;
    face.SetSize(40, 30);
    face.Clear(TColor32::Argb(0xFF336699));
    layered->SetBitmap(&face);
    layered->OnPaint = [this](TObject*, PBitmap32, PBitmap32) { ++paints; };
  }

  HWND Window() { return form->Handle(); }
  LONG_PTR ExStyle() { return GetWindowLongPtrW(Window(), GWL_EXSTYLE); }

  // The message posted to the form, if any, taken from the queue without being handled.
  std::optional<MSG> TakePosted() {
    MSG msg;
    if (PeekMessageW(&msg, Window(), 0, 0, PM_REMOVE)) return msg;
    return std::nullopt;
  }
  void DropPosted() {
    while (TakePosted()) {
    }
  }

  TProbeForm* form = nullptr;
  TLayeredForm* layered = nullptr;
  int paints = 0;
};

TEST_F(LayeredFormTest, ActivationMakesABorderlessLayeredWindowOfTheImagesSize) {
  ASSERT_NE(ExStyle() & ~LONG_PTR(WS_EX_LAYERED), 0) << "a sizeable window starts with other extended styles";
  layered->SetActive(true);
  EXPECT_TRUE(layered->Active());
  EXPECT_TRUE(layered->Hooked());
  EXPECT_EQ(form->Width(), 40);
  EXPECT_EQ(form->Height(), 30);
  EXPECT_EQ(form->BorderStyle(), bsNone);
  EXPECT_EQ(ExStyle(), WS_EX_LAYERED) << "exactly WS_EX_LAYERED";
  EXPECT_EQ(GetWindowLongPtrW(Window(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
  EXPECT_EQ(paints, 1) << "the first frame";
  EXPECT_EQ(layered->Skin()->Width(), 40);

  layered->SetActive(true);
  EXPECT_EQ(paints, 1) << "activating again does nothing";
}

TEST_F(LayeredFormTest, DeactivationRestoresBorderAndSizeAndKeepsTheBuffers) {
  layered->SetActive(true);
  layered->SetActive(false);
  EXPECT_FALSE(layered->Active());
  EXPECT_FALSE(layered->Hooked());
  EXPECT_EQ(form->BorderStyle(), bsSizeable);
  EXPECT_EQ(form->Width(), 320);
  EXPECT_EQ(form->Height(), 240);
  EXPECT_EQ(ExStyle() & WS_EX_LAYERED, 0);
  EXPECT_NE(layered->Skin(), nullptr);
}

TEST_F(LayeredFormTest, DeactivatingABorderlessFormPushesNothingToTheWindow) {
  // No re-creation when the saved style is already borderless: the restored size reaches the
  // window as WM_SIZE, which must not compose a frame for a window that is no longer layered.
  form->SetBorderStyle(bsNone);
  layered->SetActive(true);
  const int before = paints;
  TBoxWatcher boxes("Layered test");
  layered->SetActive(false);
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(paints, before);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(form->Width(), 320);
}

TEST_F(LayeredFormTest, WithoutAutoSizeTheFormKeepsItsSize) {
  layered->SetAutoSize(false);
  layered->SetActive(true);
  EXPECT_EQ(form->Width(), 320);
  EXPECT_EQ(layered->Skin()->Width(), 320);
  EXPECT_EQ(layered->Skin()->Height(), 240);
}

TEST_F(LayeredFormTest, AnEmptyImageDoesNotActivate) {
  layered->SetBitmap(nullptr);
  layered->SetActive(true);
  EXPECT_FALSE(layered->Active());
  EXPECT_EQ(form->BorderStyle(), bsSizeable);
}

TEST_F(LayeredFormTest, ClientMouseMessagesArePostedAsTheirNonClientTwins) {
  layered->SetActive(true);  // 40 x 30
  struct TCase {
    UINT Msg;
    int X, Y;
    bool Converted;
  } cases[] = {
      {WM_MOUSEMOVE, 5, 5, true},     {WM_LBUTTONDOWN, 5, 29, true},  {WM_LBUTTONUP, 39, 0, true},
      {WM_LBUTTONDBLCLK, 5, 5, true}, {WM_RBUTTONDOWN, 5, 5, true},   {WM_RBUTTONUP, 5, 5, true},
      {WM_RBUTTONDBLCLK, 5, 5, true}, {WM_MBUTTONDOWN, 5, 5, true},   {WM_MBUTTONUP, 5, 5, true},
      {WM_MBUTTONDBLCLK, 5, 5, true}, {WM_LBUTTONDOWN, 500, 5, true},  // x is not examined
      {WM_LBUTTONDOWN, 5, 30, false},                                  // y at the height: passed on
      {WM_LBUTTONDOWN, 5, -5, false},  // a captured mouse above the window: 65531, passed on
      {WM_MOUSEWHEEL, 5, 5, false},    // outside the range
  };
  for (const auto& c : cases) {
    DropPosted();
    form->Received.clear();
    const LPARAM position = MAKELPARAM(c.X, c.Y);
    const LRESULT result = SendMessageW(Window(), c.Msg, 0, position);
    auto posted = TakePosted();
    SCOPED_TRACE(testing::Message() << std::hex << "message 0x" << c.Msg << std::dec << " at " << c.X << "," << c.Y);
    if (c.Converted) {
      EXPECT_EQ(result, 0);
      EXPECT_FALSE(Contains(form->Received, c.Msg)) << "the form does not receive it";
      ASSERT_TRUE(posted.has_value()) << "posted, to arrive later";
      EXPECT_EQ(posted->message, c.Msg - 0x160);
      EXPECT_EQ(posted->wParam, WPARAM(HTCAPTION));
      EXPECT_EQ(posted->lParam, position);
    } else {
      EXPECT_TRUE(Contains(form->Received, c.Msg)) << "passed on to the form's own procedure";
      EXPECT_FALSE(posted.has_value());
    }
  }
}

// No drag handle: the left button's messages go to the form itself, so that a press and a drag
// move nothing; the others are converted as before.
TEST_F(LayeredFormTest, ALeftPressOnAWindowThatIsNoDragHandleStaysTheFormsOwn) {
  layered->SetActive(true);
  layered->SetDraggable(false);
  for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSEMOVE, WM_RBUTTONUP}) {
    SCOPED_TRACE(testing::Message() << std::hex << "message 0x" << msg);
    DropPosted();
    form->Received.clear();
    SendMessageW(Window(), msg, 0, MAKELPARAM(5, 5));
    const bool leftButton = msg != WM_MOUSEMOVE && msg != WM_RBUTTONUP;
    EXPECT_EQ(Contains(form->Received, msg), leftButton);
    EXPECT_EQ(TakePosted().has_value(), !leftButton);
  }
  layered->SetDraggable(true);
  DropPosted();
  SendMessageW(Window(), WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  const auto posted = TakePosted();
  ASSERT_TRUE(posted.has_value()) << "a drag handle again";
  EXPECT_EQ(posted->message, UINT(WM_NCLBUTTONDOWN));
}

// Where the open menu was seen, and whether the converted click was already queued then.
struct TMenuSighting {
  RECT Rect{};
  bool Seen = false;
  bool ClickQueuedWhileOpen = false;
  HWND Form = nullptr;
} gSighting;

void CALLBACK CloseMenuWhenSeen(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND menu = FindWindowW(L"#32768", nullptr);
  if (menu == nullptr || !IsWindowVisible(menu)) return;
  GetWindowRect(menu, &gSighting.Rect);
  MSG msg;
  gSighting.ClickQueuedWhileOpen = PeekMessageW(&msg, gSighting.Form, WM_NCRBUTTONDOWN, WM_NCRBUTTONDOWN, PM_NOREMOVE);
  gSighting.Seen = true;
  KillTimer(nullptr, timer);
  EndMenu();
}

// A right press, and a second one soon after it, which comes as a double click.
TEST_F(LayeredFormTest, RightClickOpensTheMenuAtTheScreenPointAndIsDoneWithIt) {
  auto* menu = new TPopupMenu(form);
  auto* item = new TMenuItem(form);
  item->SetCaption("Item");
  menu->Items()->Add(item);
  layered->SetPopupMenu(menu);
  layered->SetActive(true);
  form->Show();
  for (UINT msg : {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}) {
    SCOPED_TRACE(testing::Message() << std::hex << "message 0x" << msg);
    DropPosted();
    gSighting = {};
    gSighting.Form = Window();
    SetTimer(nullptr, 0, 30, &CloseMenuWhenSeen);
    SendMessageW(Window(), msg, MK_RBUTTON, MAKELPARAM(10, 20));
    ASSERT_TRUE(gSighting.Seen) << "the menu opened";
    EXPECT_EQ(gSighting.Rect.left, form->Left() + 10);
    EXPECT_EQ(gSighting.Rect.top, form->Top() + 20);
    EXPECT_FALSE(gSighting.ClickQueuedWhileOpen);
    // Nor after it: a caption click now would start a wait for a button release long gone.
    EXPECT_FALSE(TakePosted().has_value());
  }
}

TEST_F(LayeredFormTest, ResizingRebuildsTheBuffersAndComposesAFrame) {
  layered->SetActive(true);
  const int before = paints;
  form->SetWidth(60);
  EXPECT_EQ(layered->Skin()->Width(), 60);
  EXPECT_EQ(layered->AlphaMask()->Width(), 60);
  EXPECT_EQ(layered->Dib()->Width(), 60);
  EXPECT_EQ(paints, before + 1);
}

// The window goes with a parent of another program's: until the message loop has made it anew,
// a frame has nowhere to go and waits, and asking for the window does not make it; the first
// frame after that binds the new window, whole.
TEST_F(LayeredFormTest, AFramePushedWhileTheWindowIsLostWaitsForTheNewOne) {
  layered->SetActive(true);
  form->Show();
  HWND parent = CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  SetParent(Window(), parent);
  DestroyWindow(parent);
  EXPECT_EQ(Window(), nullptr);
  const int before = paints;
  layered->UpdateLayered();
  EXPECT_EQ(paints, before + 1) << "the frame is composed";
  EXPECT_EQ(Window(), nullptr) << "and waits: the window is not made on the way";
  ASSERT_TRUE(PumpUntil([&] { return Window() != nullptr; })) << "the message loop makes it anew";
  EXPECT_TRUE(IsWindowVisible(Window()));
  layered->UpdateLayered();
  EXPECT_EQ(ExStyle(), WS_EX_LAYERED);
  EXPECT_TRUE(layered->Hooked());
}

TEST_F(LayeredFormTest, HideFromTaskbarSwitchesTheApplicationWindowsToolWindowStyle) {
  auto toolWindow = [] { return (GetWindowLongPtrW(Application->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0; };
  ASSERT_FALSE(toolWindow());
  layered->SetHideFromTaskbar(true);
  EXPECT_TRUE(toolWindow());
  layered->SetHideFromTaskbar(false);
  EXPECT_FALSE(toolWindow());
}

TEST_F(LayeredFormTest, LoadedCompletesAPendingActivationAndHidesTheTaskbarButton) {
  TReader::RegisterClass<TLayeredForm>("TLayeredForm");
  TBitmap32 image;
  image.SetSize(12, 8);
  image.Clear(TColor32::Argb(0xFF000000));
  auto root = new TProbeForm(Application);
  TFormObject stream{
      "TProbeForm",
      "Probe",
      {},
      {{"TLayeredForm",
        "Layered",
        {{"Active", true}, {"HideFromTaskbar", true}, {"Bitmap.Data", TFormBinary{SaveBitmap32Data(image)}}},
        {}}}};
  TReader(*root).ReadRoot(stream);
  auto loaded = dynamic_cast<TLayeredForm*>(root->FindComponent("Layered"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->Active()) << "activated once the image had been read";
  EXPECT_EQ(root->Width(), 12);
  EXPECT_TRUE(GetWindowLongPtrW(Application->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

TEST_F(LayeredFormTest, AFramePushedToAWindowThatIsNotLayeredRaisesTheSystemsError) {
  // Each frame draws a pixel of another colour: a frame that changes nothing is not pushed.
  layered->OnPaint = [this](TObject*, PBitmap32 skin, PBitmap32) {
    (*skin)->SetPixel(3, 4, TColor32::Argb(0xFF000000u + ++paints));
  };
  layered->SetActive(true);
  SetWindowLongPtrW(Window(), GWL_EXSTYLE, 0);  // behind the component's back
  try {
    layered->UpdateLayered();
    FAIL() << "no error";
  } catch (const EOSError& e) {
    EXPECT_NE(e.ErrorCode(), 0u);
    EXPECT_EQ(e.Message(), SysErrorMessage(e.ErrorCode()));
  }
}

TEST_F(LayeredFormTest, AFailingResizeIsShownAndTheMessageGoesOn) {
  layered->SetActive(true);
  layered->OnPaint = [](TObject*, PBitmap32, PBitmap32) { throw Exception("no frame"); };
  TBoxWatcher boxes("Layered test");
  form->Received.clear();
  form->SetWidth(60);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"no frame"});
  EXPECT_TRUE(Contains(form->Received, WM_SIZE)) << "the form's own procedure still gets WM_SIZE";
}

// A window of our own always takes the extended style; this one is made to refuse it.
class TRefusedLayeredForm : public TLayeredForm {
 public:
  using TLayeredForm::TLayeredForm;

 protected:
  LONG_PTR SetOwnerExStyle(HWND, LONG_PTR) override {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
};

TEST_F(LayeredFormTest, AnExtendedStyleThatCannotBeSetFailsTheActivation) {
  auto* refused = new TRefusedLayeredForm(form);
  refused->SetBitmap(&layered->Bitmap());
  try {
    refused->SetActive(true);
    FAIL() << "no error";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), DWORD(ERROR_ACCESS_DENIED));
  }
  EXPECT_FALSE(refused->Active());
  EXPECT_FALSE(refused->Hooked());
  EXPECT_EQ(refused->Skin(), nullptr) << "no buffers built";
}

}  // namespace
