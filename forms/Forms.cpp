/*
 * Keeps top-level windows whose whole state lives in fields, so that a window can be made late and
 * made again, and the application object that creates and runs them. A form is filled from a
 * stream in a resource, then gets its window and its create event. Window messages reach the
 * object through a static window procedure, which also tells a requested destruction from a loss.
 * A loss is only flagged and posted to the application window, whose handler rebuilds the flagged
 * forms from the message loop. Event handlers run inside GuardedCall, whose errors go to the sink
 * installed by the application object.
 */
#include "forms/Forms.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <utility>

#include "base/WideText.h"
#include "forms/Menus.h"
#include "forms/Timers.h"
#include "forms/WindowClass.h"

namespace {

// Posted to the application window when a form's window has been lost.
constexpr UINT kRestoreFormsMessage = WM_APP + 1;

// The components of this framework that a form stream may create by class name.
void RegisterFrameworkClasses() {
  // Each form read comes through here. The flag is set after the last registration, so a call that
  // throws part-way is repeated in full the next time.
  static bool registered = false;
  if (registered) return;
  TReader::RegisterClass<TTimer>("TTimer");
  TReader::RegisterClass<TPopupMenu>("TPopupMenu");
  TReader::RegisterClass<TMenuItem>("TMenuItem");
  registered = true;
}

struct TNamedValue {
  const char* Name;
  unsigned Value;
};

constexpr TNamedValue kBorderStyles[] = {
    {"bsNone", bsNone},     {"bsSingle", bsSingle},         {"bsSizeable", bsSizeable},
    {"bsDialog", bsDialog}, {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin}};
constexpr TNamedValue kBorderIcons[] = {
    {"biSystemMenu", biSystemMenu}, {"biMinimize", biMinimize}, {"biMaximize", biMaximize}, {"biHelp", biHelp}};

// The match is exact and case-sensitive: "bsdialog" is not found and raises EReadError instead of
// falling back to a default.
template <size_t N>
unsigned NamedValue(const TNamedValue (&table)[N], const std::string& name, const TFormProperty& p) {
  for (const auto& entry : table)
    if (name == entry.Name) return entry.Value;
  throw EReadError("Invalid value " + name + " for " + p.Name);
}

TApplication gApplication;
TScreen gScreen;

}  // namespace

TApplication* Application = &gApplication;
TScreen* Screen = &gScreen;

// --- TForm -------------------------------------------------------------------------------------

TForm::TForm(TComponent* AOwner) : TComponent(AOwner) {}

// The derived part of the object is already gone here, so the window's last messages would reach
// TForm::WndProc and not an override. BeforeDestruction destroys the window earlier, while
// overrides still work.
TForm::~TForm() { DestroyHandle(); }

// The single-value setters pass the other three fields unchanged: on a new form SetLeft(50)
// arrives as 50, 0, 320, 240. Without a window the fields simply wait for CreateHandle.
void TForm::SetBounds(int left, int top, int width, int height) {
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  // The window reports where it really went through WM_WINDOWPOSCHANGED.
  if (FHandle) SetWindowPos(FHandle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// An equal value returns early because a change costs the window and whatever was attached to it.
void TForm::SetBorderStyle(TFormBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  if (FHandle) RecreateHandle();
}

void TForm::SetBorderIcons(TBorderIcons value) {
  if (value == FBorderIcons) return;
  FBorderIcons = value;
  if (FHandle) RecreateHandle();
}

void TForm::SetCaption(std::string value) {
  FCaption = std::move(value);
  if (FHandle) SetWindowTextW(FHandle, Utf8ToWide(FCaption).c_str());
}

void TForm::SetVisible(bool value) {
  if (value)
    Show();
  else
    Hide();
}

// FVisible is still false while OnShow runs, so a border change made there re-creates the window
// without showing it. If the window is lost, HandleNeeded returns null, but FVisible still becomes
// true and RestoreWindow shows the new window later.
void TForm::Show() {
  if (FVisible) return;
  HandleNeeded();
  if (FOnShow) GuardedCall([&] { FOnShow(this); });
  FVisible = true;
  if (FHandle) ShowWindow(FHandle, SW_SHOW);
}

void TForm::Hide() {
  if (!FVisible) return;
  FVisible = false;
  if (FHandle) ShowWindow(FHandle, SW_HIDE);
}

// The main form is not hidden here: Terminate only posts WM_QUIT, and Run destroys the forms once
// its loop has ended.
void TForm::Close() {
  if (Application != nullptr && Application->MainForm() == this)
    Application->Terminate();
  else
    Hide();
}

HWND TForm::HandleNeeded() {
  // Making a lost window here would leave FWindowLost set, and the posted message would then
  // create a second window for the same form.
  if (!FHandle && !FWindowLost) CreateHandle();
  return FHandle;
}

void TForm::WindowLost(HWND window) {
  // The new window goes where the old one was on the screen: a window that was a child of
  // another program's window had its bounds in that window's coordinates.
  RECT r;
  if (GetWindowRect(window, &r)) {
    FLeft = r.left;
    FTop = r.top;
  }
  // This runs inside the old window's WM_NCDESTROY, so the new window is left to the message loop.
  // Until then the null handle makes the setters store values only.
  FHandle = nullptr;
  FWindowLost = true;
  if (Application != nullptr) Application->PostRestoreForms();
}

// With the flag cleared first, HandleNeeded works normally again. WindowRestored gets the new
// handle before the window is shown, and SW_SHOWNA keeps the rebuilt window from taking the
// activation.
void TForm::RestoreWindow() {
  FWindowLost = false;
  CreateHandle();
  WindowRestored();
  if (FVisible) ShowWindow(FHandle, SW_SHOWNA);
}

// The default form, bsSizeable with icons 1 | 2 | 4 = 7, gets a caption, a thick frame, the system
// menu and both boxes. The same icons on bsDialog give only the system menu, and bsNone returns
// before the icons are looked at.
DWORD TForm::WindowStyle() const {
  DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  switch (FBorderStyle) {
    case bsNone: return style | WS_POPUP;
    case bsSingle:
    case bsToolWindow: style |= WS_CAPTION; break;
    case bsSizeable:
    case bsSizeToolWin: style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog: style |= WS_POPUP | WS_CAPTION; break;
  }
  // The minimize and maximize icons have no effect without biSystemMenu.
  if (FBorderIcons & biSystemMenu) {
    style |= WS_SYSMENU;
    if (FBorderStyle != bsDialog && FBorderStyle != bsToolWindow && FBorderStyle != bsSizeToolWin) {
      if (FBorderIcons & biMinimize) style |= WS_MINIMIZEBOX;
      if (FBorderIcons & biMaximize) style |= WS_MAXIMIZEBOX;
    }
  }
  return style;
}

DWORD TForm::WindowExStyle() const {
  DWORD exStyle = 0;
  if (FBorderStyle == bsDialog) exStyle |= WS_EX_DLGMODALFRAME;
  if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) exStyle |= WS_EX_TOOLWINDOW;
  if ((FBorderIcons & biHelp) && (FBorderIcons & biSystemMenu)) exStyle |= WS_EX_CONTEXTHELP;
  return exStyle;
}

void TForm::CreateHandle() {
  // The class object is static, so all forms share one window class. Adding 1 to the colour index
  // is the Win32 way to name a system colour as a class brush.
  static TWindowClass formClass(L"LumidalForm", &TForm::FormWindowProc, CS_DBLCLKS,
                                reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), true);
  HWND owner = Application != nullptr ? Application->Handle() : nullptr;
  HWND window = formClass.Create(WindowExStyle(), FCaption, WindowStyle(), FLeft, FTop, FWidth, FHeight, owner, this);
  // FormWindowProc has already stored this handle at WM_NCCREATE, so code that runs during the
  // creation can use it.
  FHandle = window;
  // The system may have adjusted the bounds (minimum sizes of framed windows).
  RECT r;
  GetWindowRect(window, &r);
  FLeft = r.left;
  FTop = r.top;
  FWidth = r.right - r.left;
  FHeight = r.bottom - r.top;
}

void TForm::DestroyHandle() {
  // The handle stays valid while the window handles its last messages; WM_NCDESTROY clears it.
  FWindowLost = false;
  if (FHandle) {
    // DestroyWindow sends WM_NCDESTROY before it returns. The flag tells FormWindowProc that this
    // end was asked for, so it clears the handle instead of calling WindowLost.
    FDestroyingHandle = true;
    DestroyWindow(FHandle);
    FDestroyingHandle = false;
  }
  FHandle = nullptr;
}

void TForm::RecreateHandle() {
  // Messages handled during the destruction can still write the bounds fields, so they are saved
  // and put back. Bounds of 100, 50, 420, 290 give back a width of 320 and a height of 240.
  // FVisible is not touched, which lets the last line restore the visibility.
  RECT bounds = BoundsRect();
  DestroyHandle();
  FLeft = bounds.left;
  FTop = bounds.top;
  FWidth = bounds.right - bounds.left;
  FHeight = bounds.bottom - bounds.top;
  CreateHandle();
  if (FVisible) ShowWindow(FHandle, SW_SHOWNA);
}

// An error in the handler goes to the error sink and the form stays; FormCreated carries on with
// it.
void TForm::DoCreate() {
  if (FOnCreate) GuardedCall([&] { FOnCreate(this); });
}

void TForm::BeforeDestruction() {
  // A second call does nothing. The flag also makes FormWindowProc treat the end of the window as
  // expected from here on. OnDestroy runs while the hidden window and the components still exist,
  // so the handler can use both.
  if (FDestroying) return;
  FDestroying = true;
  Hide();
  if (FOnDestroy) GuardedCall([&] { FOnDestroy(this); });
  DestroyHandle();
  DestroyComponents();
}

void TForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_WINDOWPOSCHANGED: {
      auto pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
      // With SWP_NOMOVE or SWP_NOSIZE set, the matching members of WINDOWPOS carry no new value,
      // so the fields keep theirs.
      if (!(pos->flags & SWP_NOMOVE)) {
        FLeft = pos->x;
        FTop = pos->y;
      }
      if (!(pos->flags & SWP_NOSIZE)) {
        FWidth = pos->cx;
        FHeight = pos->cy;
      }
      break;
    }
    // Returning here keeps WM_CLOSE from the default handling, which would destroy the window; a
    // closed form is only hidden and can be shown again.
    case WM_CLOSE:
      Close();
      message.Result = 0;
      return;
  }
  DefaultHandler(message);
}

void TForm::DefaultHandler(TMessage& message) {
  message.Result = DefWindowProcW(FHandle, message.Msg, message.WParam, message.LParam);
}

LRESULT CALLBACK TForm::FormWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto form = BoundObject<TForm>(window, msg, lParam);
  if (form == nullptr) return DefWindowProcW(window, msg, wParam, lParam);
  TMessage message{msg, wParam, lParam, 0};
  if (msg == WM_NCCREATE) {
    // The handle must be stored before WndProc runs, because DefaultHandler passes FHandle to the
    // system and WM_NCCREATE needs its default handling.
    form->FHandle = window;
    message.Result = TRUE;  // an error in the handler does not stop the creation
  }
  // An exception must not travel through the system code that called this procedure.
  GuardedCall([&] { form->WndProc(message); });
  // WM_NCDESTROY is the last message of a window, so the handle is let go only after WndProc has
  // used it. The comparison keeps the end of an old window from clearing the handle of a newer
  // one.
  if (msg == WM_NCDESTROY) {
    UnbindWindow(window);
    if (form->FHandle == window) {
      if (form->FDestroyingHandle || form->FDestroying)
        form->FHandle = nullptr;
      else
        form->WindowLost(window);
    }
  }
  return message.Result;
}

// ReadForm runs before FormCreated makes the window, so these setters normally just store their
// values and no window is re-created for each property.
void TForm::ReadProperty(const TFormProperty& p, TReader& reader) {
  if (p.Name == "Left")
    SetLeft(IntValue(p));
  else if (p.Name == "Top")
    SetTop(IntValue(p));
  else if (p.Name == "Width")
    SetWidth(IntValue(p));
  else if (p.Name == "Height")
    SetHeight(IntValue(p));
  else if (p.Name == "Caption")
    SetCaption(StringValue(p));
  else if (p.Name == "BorderStyle")
    SetBorderStyle(TFormBorderStyle(NamedValue(kBorderStyles, IdentValue(p), p)));
  else if (p.Name == "BorderIcons") {
    // The bits are gathered first so that the setter runs once: biSystemMenu and biHelp give 1 | 8
    // = 9, and an empty set gives 0.
    TBorderIcons icons = 0;
    for (const auto& name : SetValue(p)) icons |= NamedValue(kBorderIcons, name, p);
    SetBorderIcons(icons);
  } else if (p.Name == "OnCreate")
    SetOnCreate(reader.Method<TNotifyEvent>(p));
  else if (p.Name == "OnShow")
    SetOnShow(reader.Method<TNotifyEvent>(p));
  else if (p.Name == "OnDestroy")
    SetOnDestroy(reader.Method<TNotifyEvent>(p));
  else
    TComponent::ReadProperty(p, reader);
}

// The pointer refers to the map's own entry. It stays valid while other names are published, but
// publishing the same name again replaces the handler behind it.
const std::any* TForm::FindMethod(std::string_view name) const {
  auto found = FMethods.find(name);
  return found == FMethods.end() ? nullptr : &found->second;
}

void TForm::BindField(std::string_view name, TComponent* component) {
  auto found = FFields.find(name);
  // A component whose name has no published field is passed over without an error.
  if (found != FFields.end()) found->second(component);
}

// --- TApplication ------------------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {
  // Errors caught around handlers go to this application's error box while it exists.
  FPreviousErrorSink = SetGuardedErrorSink([this](const std::exception& error) { HandleException(error); });
  // A path ending in "\my.tool.exe" gives the file "my.tool.exe" and the title "my.tool", as only
  // the last dot counts. A name without a dot is used whole.
  std::string exe = ExeName();
  size_t slash = exe.find_last_of("\\/");
  std::string file = slash == std::string::npos ? exe : exe.substr(slash + 1);
  size_t dot = file.rfind('.');
  FTitle = dot == std::string::npos ? file : file.substr(0, dot);
  // The installer and the uninstaller find a running clock by this class and close it with WM_CLOSE
  // (packaging/windows/lumidal.nsi).
  static TWindowClass applicationClass(L"LumidalApplication", &TApplication::AppWindowProc, 0, nullptr, true);
  // A window without size: it is never seen, but while shown it has the taskbar button.
  FHandle = applicationClass.Create(0, FTitle, WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                    GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                                    this);
}

TApplication::~TApplication() {
  // The sink goes first, so later errors no longer reach this object. The forms go before the
  // application window because destroying an owner also destroys the windows it owns, which the
  // forms would take for a loss. Unbinding keeps the window's last messages away from the
  // half-destroyed object.
  SetGuardedErrorSink(std::move(FPreviousErrorSink));
  FMainForm = nullptr;
  DestroyComponents();
  if (FHandle) {
    UnbindWindow(FHandle);
    DestroyWindow(std::exchange(FHandle, nullptr));
  }
}

// The application window is there from the application's construction on.
void TApplication::Initialize() {}

void TApplication::SetTitle(std::string value) {
  FTitle = std::move(value);
  if (FHandle) SetWindowTextW(FHandle, Utf8ToWide(FTitle).c_str());
}

LRESULT CALLBACK TApplication::AppWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto app = BoundObject<TApplication>(window, msg, lParam);
  if (app == nullptr) return DefWindowProcW(window, msg, wParam, lParam);
  return HandleOrDefault(window, msg, wParam, lParam, [app](TMessage& message) { return app->AppMessage(message); });
}

bool TApplication::AppMessage(TMessage& message) {
  // A hook may unhook itself or another one: the hooks of this message are those there now.
  const auto hooks = FHooks;
  // Hooks run in the order of registration, and the first to return true hides the message from
  // the rest and from the cases below. A hook removed during the loop still gets this message from
  // the copy.
  for (const auto& [owner, hook] : hooks)
    if (hook(message)) return true;
  switch (message.Msg) {
    case WM_CLOSE:
      // Closing the taskbar button closes the main form.
      if (FMainForm)
        FMainForm->Close();
      else
        Terminate();
      return true;
    case kRestoreFormsMessage:
      // One message rebuilds every flagged form the application owns, so further messages from the
      // same burst of losses find nothing to do. The count is read again on each pass because
      // WindowRestored may run code that changes the list.
      for (int i = 0; i < ComponentCount(); ++i)
        if (auto form = dynamic_cast<TForm*>(Components(i)); form != nullptr && form->FWindowLost)
          form->RestoreWindow();
      return true;
  }
  return false;
}

void TApplication::PostRestoreForms() {
  if (FHandle) PostMessageW(FHandle, kRestoreFormsMessage, 0, 0);
}

void TApplication::HookMainWindow(const void* owner, TWindowHook hook) {
  // Removing the old entry first keeps one hook per owner; a replaced hook moves to the end of the
  // order.
  UnhookMainWindow(owner);
  FHooks.emplace_back(owner, std::move(hook));
}

void TApplication::UnhookMainWindow(const void* owner) {
  std::erase_if(FHooks, [owner](const auto& entry) { return entry.first == owner; });
}

void TApplication::ReadForm(TForm& form, std::string_view className) {
  RegisterFrameworkClasses();
  std::string resourceName(className);
  // The parameter is unsigned char because toupper is undefined for negative values other than
  // EOF. "TForm1" looks for "TFORM1".
  std::transform(resourceName.begin(), resourceName.end(), resourceName.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC resource = FindResourceW(module, Utf8ToWide(resourceName).c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (resource == nullptr) throw EReadError("No form resource " + resourceName);
  HGLOBAL loaded = LoadResource(module, resource);
  auto bytes = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  if (bytes == nullptr) throw EReadError("Form resource " + resourceName + " cannot be loaded");
  TFormObject object = ReadFormStream(std::span<const uint8_t>(bytes, SizeofResource(module, resource)));
  // The upper-cased name has lost its case, so the stored class name is compared exactly before
  // anything is put into the form.
  if (object.ClassName != className)
    throw EReadError("Form resource " + resourceName + " holds a " + object.ClassName + ", not a " +
                     std::string(className));
  TReader(form).ReadRoot(object);
}

// OnCreate can rely on the window. While the first form's OnCreate runs there is no main form yet,
// so calling Close there hides the form and does not end the application.
void TApplication::FormCreated(TForm& form) {
  form.HandleNeeded();
  form.DoCreate();
  if (FMainForm == nullptr) FMainForm = &form;
}

void TApplication::Run() {
  if (FMainForm) {
    ShowWindow(Handle(), SW_SHOWNA);
    FMainForm->Show();
  }
  // The flag is tested before each wait because ProcessMessages, called from a handler, may
  // already have taken the WM_QUIT; GetMessageW would then wait for one that never comes.
  while (!FTerminated) {
    MSG msg;
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns 0 for WM_QUIT and -1 for an error, which leaves no message to dispatch.
    if (got == 0 || got == -1) {
      FTerminated = true;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // With no main form set, a Close called during the teardown only hides its form and posts no
  // further WM_QUIT.
  FMainForm = nullptr;
  DestroyComponents();
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The message is used up here, so the flag carries the request back to Run. The remaining
    // messages are still handled.
    if (msg.message == WM_QUIT) {
      FTerminated = true;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// WM_QUIT goes to the calling thread's queue, so this must be called on the thread that runs the
// loop.
void TApplication::Terminate() { PostQuitMessage(0); }

std::string TApplication::ExeName() const {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    // A result equal to the buffer size means the path was cut off, so the buffer grows from 260
    // to 520 and on until the path fits. A failed call returns 0 and gives an empty string.
    if (length < path.size()) {
      path.resize(length);
      return WideToUtf8(path);
    }
    path.resize(path.size() * 2);
  }
}

// A box's own loop runs handlers too: an error one of them raises waits for the box to close.
void TApplication::HandleException(const std::exception& error) noexcept {
  try {
    for (auto text = FErrorBoxes.Post(error.what()); text; text = FErrorBoxes.Closed()) ShowErrorBox(*text);
  } catch (...) {
    // Out of memory for the text: this error cannot be shown.
  }
}

// Catching here rather than in HandleException lets its loop go on to Closed after a text that
// could not be shown.
void TApplication::ShowErrorBox(const std::string& text) noexcept {
  try {
    MessageBoxW(FHandle, Utf8ToWide(text).c_str(), Utf8ToWide(FTitle).c_str(), MB_OK | MB_ICONERROR);
  } catch (...) {
    // Nothing more can be shown for an error whose text cannot even be converted.
  }
}
