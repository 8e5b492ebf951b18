#pragma once
// The application object and forms: top-level windows built from their stored design-time values,
// with their creation, show and destruction events.
#include <windows.h>

#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "forms/Components.h"
#include "forms/ErrorBoxes.h"
#include "forms/WndProc.h"

enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;  // a set of TBorderIcon bits

// A top-level window owned by the application window (so it has no taskbar button of its own).
// Left, Top, Width and Height are the outer bounds; they are kept while no window exists, and
// follow the window once it does. The window is created when Handle is first asked for.
class TForm : public TComponent {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
  void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
  void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
  void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
  void SetBounds(int left, int top, int width, int height);
  RECT BoundsRect() const { return RECT{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }

  // Changing the border style or the border icons of an existing window re-creates it with the
  // new style, at the same place and size, with the same caption and visibility. Whatever was
  // attached to the old window (a replaced window procedure, extended styles) goes with it.
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons value);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string value);

  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  // OnShow runs just before the window becomes visible.
  void Show();
  void Hide();
  // Closing the main form ends the application; any other form is hidden.
  void Close();

  // The window; nullptr before it is made, and while it is lost. A window destroyed without the
  // form asking (with a parent of another program's that went away) is made again at the same
  // place on the screen, shown again if the form is visible, and handed to WindowRestored, once
  // the application's message loop gets to the message that the loss posts.
  HWND Handle() const { return FHandle; }
  bool HandleAllocated() const { return FHandle != nullptr; }
  // Makes the window when the form has none yet (a lost one waits for its message), and returns it.
  HWND HandleNeeded();

  const TNotifyEvent& OnCreate() const { return FOnCreate; }
  void SetOnCreate(TNotifyEvent handler) { FOnCreate = std::move(handler); }
  const TNotifyEvent& OnShow() const { return FOnShow; }
  void SetOnShow(TNotifyEvent handler) { FOnShow = std::move(handler); }
  const TNotifyEvent& OnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(TNotifyEvent handler) { FOnDestroy = std::move(handler); }

  void ReadProperty(const TFormProperty& property, TReader& reader) override;
  const std::any* FindMethod(std::string_view name) const override;
  void BindField(std::string_view name, TComponent* component) override;
  // Hides the window, runs OnDestroy, destroys the window, then the components.
  void BeforeDestruction() override;

 protected:
  // The form's window procedure. Handles WM_WINDOWPOSCHANGED (the bounds follow the window before
  // the WM_SIZE it brings is sent) and WM_CLOSE (Close); everything goes on to DefaultHandler.
  virtual void WndProc(TMessage& message);
  // The system's default handling of the message.
  void DefaultHandler(TMessage& message);
  // Called when a lost window has been made again, before it is shown: the place to give the new
  // window what the old one had been given.
  virtual void WindowRestored() {}

  // Names a handler for the stream's event values ("OnTimer = Timer1Timer"). The handler's type
  // must be exactly the event type of the property it is bound to.
  template <class TEvent>
  void PublishMethod(std::string name, TEvent handler) {
    FMethods[std::move(name)] = std::any(std::move(handler));
  }
  // A method of the form as a handler: PublishMethod("FormCreate", &TForm1::FormCreate).
  template <class TSelf, class... TArgs>
  void PublishMethod(std::string name, void (TSelf::*method)(TArgs...)) {
    auto self = static_cast<TSelf*>(this);
    PublishMethod(std::move(name),
                  std::function<void(TArgs...)>([self, method](TArgs... args) { (self->*method)(args...); }));
  }
  // Names a field that receives the component of that name when the stream creates it.
  template <class T>
  void PublishField(std::string name, T*& field) {
    FFields[name] = [&field, name](TComponent* component) {
      auto typed = dynamic_cast<T*>(component);
      if (typed == nullptr) throw EReadError("Component " + name + " has the wrong class for its field");
      field = typed;
    };
  }

 private:
  friend class TApplication;

  void CreateHandle();
  void DestroyHandle();
  void RecreateHandle();
  void WindowLost(HWND window);
  void RestoreWindow();
  DWORD WindowStyle() const;
  DWORD WindowExStyle() const;
  void DoCreate();
  static LRESULT CALLBACK FormWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND FHandle = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 320;
  int FHeight = 240;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
  std::string FCaption;
  bool FVisible = false;
  bool FDestroying = false;
  bool FDestroyingHandle = false;  // the form is destroying its window itself
  bool FWindowLost = false;        // the window went without the form asking
  TNotifyEvent FOnCreate;
  TNotifyEvent FOnShow;
  TNotifyEvent FOnDestroy;
  std::map<std::string, std::any, std::less<>> FMethods;
  std::map<std::string, std::function<void(TComponent*)>, std::less<>> FFields;
};

// The application: its hidden window (which owns the taskbar button and the forms), the forms it
// creates, the message loop and the error box.
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // The start of the program's use of the application (its window exists already).
  void Initialize();

  // Also the application window's text and the caption of the error box. Defaults to the
  // executable's name without its extension.
  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string value);

  // Creates a form of class T, owned by the application, from the RCDATA resource named after
  // T::ClassName() in upper case ("TFORM1"); `args` go to its constructor after its owner. Several
  // forms of one class each read the same resource. `reference` names the form before its
  // construction runs. When the stream has been read, the form's window is made and OnCreate runs; the first
  // form created becomes the main form. A missing or malformed resource raises EReadError and leaves `reference` null.
  template <class T, class... TArgs>
  void CreateForm(T*& reference, TArgs&&... args);

  // Shows the main form and handles messages until Terminate; then frees the forms: the main form
  // is hidden, its OnDestroy runs, its window and then its components are destroyed.
  void Run();
  // Handles every pending message and returns when none is left. A WM_QUIT seen here sets
  // Terminated, so that Run ends when control gets back to it.
  void ProcessMessages();
  // Asks the message loop to end (posts WM_QUIT).
  void Terminate();
  bool Terminated() const { return FTerminated; }

  // The full path of the executable.
  std::string ExeName() const;
  // The application window, made with the application.
  HWND Handle() const { return FHandle; }
  TForm* MainForm() const { return FMainForm; }

  // The error box: the error's text, captioned with Title, with an OK button and the error icon,
  // one at a time as TErrorBoxes has it (forms/ErrorBoxes.h).
  void HandleException(const std::exception& error) noexcept;

  // A hook sees every message of the application window first and returns true for those it has
  // handled (with their Result set). The application window is top-level and always there, so it
  // receives what the system sends to top-level windows (session end, display changes, the
  // shell's broadcasts), whatever has become of the forms' windows. One hook per owner.
  using TWindowHook = std::function<bool(TMessage&)>;
  void HookMainWindow(const void* owner, TWindowHook hook);
  void UnhookMainWindow(const void* owner);

 private:
  friend class TForm;
  bool AppMessage(TMessage& message);
  void ShowErrorBox(const std::string& text) noexcept;
  // Asks the message loop to make the lost windows of the forms again.
  void PostRestoreForms();
  void ReadForm(TForm& form, std::string_view className);
  void FormCreated(TForm& form);
  static LRESULT CALLBACK AppWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND FHandle = nullptr;
  std::string FTitle;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  TErrorBoxes FErrorBoxes;
  std::vector<std::pair<const void*, TWindowHook>> FHooks;
  TErrorSink FPreviousErrorSink;
};

template <class T, class... TArgs>
void TApplication::CreateForm(T*& reference, TArgs&&... args) {
  static_assert(std::is_base_of_v<TForm, T>, "CreateForm makes forms");
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  // The form's storage is zeroed and named by `reference` before the constructor runs, as code
  // that runs during construction may reach the form through it.
  void* storage = ::operator new(sizeof(T));
  std::memset(storage, 0, sizeof(T));
  reference = static_cast<T*>(storage);
  T* form = nullptr;
  try {
    form = ::new (storage) T(this, std::forward<TArgs>(args)...);
  } catch (...) {
    reference = nullptr;
    ::operator delete(storage);
    throw;
  }
  try {
    ReadForm(*form, T::ClassName());
  } catch (...) {
    reference = nullptr;
    delete form;
    throw;
  }
  FormCreated(*form);
}

// The primary display.
class TScreen {
 public:
  int Width() const { return GetSystemMetrics(SM_CXSCREEN); }
  int Height() const { return GetSystemMetrics(SM_CYSCREEN); }
};

extern TApplication* Application;
extern TScreen* Screen;
