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

#include "Classes.h"
#include "WndProc.h"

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

  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }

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
    PublishMethod(std::move(name), std::function<void(TArgs...)>(
                                       [self, method](TArgs... args) { (self->*method)(args...); }));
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

  // Creates the application window.
  void Initialize();

  // Also the application window's text and the caption of the error box. Defaults to the
  // executable's name without its extension.
  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string value);

  // Creates a form of class T, owned by the application, from the RCDATA resource named after
  // T::ClassName() in upper case ("TFORM1"). `reference` names the form before its construction
  // runs. When the stream has been read, OnCreate runs; the first form created becomes the main
  // form. A missing or malformed resource raises EReadError and leaves `reference` null.
  template <class T>
  void CreateForm(T*& reference);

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
  HWND Handle();
  TForm* MainForm() const { return FMainForm; }

  // The error box: the error's text, captioned with Title, with an OK button and the error icon.
  // While one is open, further errors are dropped rather than stacked; the next one after it has
  // closed is shown again.
  void HandleException(const std::exception& error) noexcept;

 private:
  void ReadForm(TForm& form, std::string_view className);
  void FormCreated(TForm& form);
  static LRESULT CALLBACK AppWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND FHandle = nullptr;
  std::string FTitle;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FShowingError = false;
};

template <class T>
void TApplication::CreateForm(T*& reference) {
  static_assert(std::is_base_of_v<TForm, T>, "CreateForm makes forms");
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  // The form's storage is zeroed and named by `reference` before the constructor runs, as code
  // that runs during construction may reach the form through it.
  void* storage = ::operator new(sizeof(T));
  std::memset(storage, 0, sizeof(T));
  reference = static_cast<T*>(storage);
  T* form = nullptr;
  try {
    form = ::new (storage) T(this);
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
