#pragma once
// The clock window on Windows: the form with its components, read from the form stream, and the
// shell around the clock's behaviour (app/ClockController.h). Each handler that the stream binds
// is one call into the controller; the window answers the controller through its port (bounds,
// monitors, placement, timers, the error box), and handles what only Windows has: its messages,
// the desktop's icon view, WM_DPICHANGED and the application window. Its drawing is TClockDial's.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "app/ClockController.h"
#include "app/ClockDial.h"
#include "base/Handles.h"
#include "forms/Bitmap32List.h"
#include "forms/Forms.h"
#include "forms/Menus.h"
#include "forms/Timers.h"
#include "layered/LayeredForm.h"
#include "settings/RegistrySettings.h"

class TForm1 : public TForm, public TClockDial {
 public:
  explicit TForm1(TComponent* AOwner);
  ~TForm1() override;
  static const char* ClassName() { return "TForm1"; }

  // Components, in declaration order; set when the form's stream creates them.
  TLayeredForm* LayeredForm1 = nullptr;
  TTimer* Timer1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* est1 = nullptr;
  TMenuItem* N1 = nullptr;
  TMenuItem* Autostart1 = nullptr;
  TMenuItem* Options1 = nullptr;
  TBitmap32List* Bitmap32List1 = nullptr;
  TMenuItem* GlassEffect1 = nullptr;
  TTimer* Timer2 = nullptr;
  TMenuItem* StayOnTop1 = nullptr;
  TMenuItem* N2 = nullptr;
  TMenuItem* OnDesktop1 = nullptr;
  TMenuItem* ransparenz1 = nullptr;
  TMenuItem* N01 = nullptr;
  TMenuItem* N201 = nullptr;
  TMenuItem* N401 = nullptr;
  TMenuItem* N601 = nullptr;
  TMenuItem* N801 = nullptr;
  TMenuItem* Lumidal1 = nullptr;
  TMenuItem* N3 = nullptr;
  TMenuItem* Hand1 = nullptr;
  TMenuItem* Black1 = nullptr;
  TMenuItem* White1 = nullptr;
  TMenuItem* Gray1 = nullptr;
  TMenuItem* Green1 = nullptr;
  TMenuItem* Blue1 = nullptr;
  TMenuItem* N4 = nullptr;
  TMenuItem* SecondHand1 = nullptr;
  TMenuItem* LockPosition1 = nullptr;
  TMenuItem* Size1 = nullptr;
  TMenuItem* N751 = nullptr;
  TMenuItem* N1001 = nullptr;
  TMenuItem* N1251 = nullptr;
  TMenuItem* N1501 = nullptr;
  TMenuItem* N2001 = nullptr;

  // Event handlers, bound by name from the stream.
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormShow(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void Timer2Timer(TObject* Sender);
  void Black1Click(TObject* Sender);
  void N801Click(TObject* Sender);
  void est1Click(TObject* Sender);
  void GlassEffect1Click(TObject* Sender);
  void Autostart1Click(TObject* Sender);
  void Lumidal1Click(TObject* Sender);
  void StayOnTop1Click(TObject* Sender);
  void OnDesktop1Click(TObject* Sender);
  void N1001Click(TObject* Sender);
  void SecondHand1Click(TObject* Sender);
  void LockPosition1Click(TObject* Sender);

  // How the intro waits between its steps; tests replace it so as not to wait for real.
  std::function<void(DWORD milliseconds)> Sleep = [](DWORD milliseconds) { SleepEx(milliseconds, FALSE); };

  // How long a clock sunk into the desktop stays lifted above the windows when another start of
  // the program asks for it. Made in code; tests shorten its interval.
  TTimer* ViewTimer = nullptr;

 protected:
  void WndProc(TMessage& message) override;
  void WindowRestored() override;

 private:
  class TWindowPort;

  // The messages of the desktop around the clock, on the clock's window and on the application's
  // (which, top-level and always there, gets them also while the clock is sunk into the desktop
  // or has lost its window); each is handled idempotently, as it may come on both. The messages
  // go on to their default handling.
  void DesktopMessage(const TMessage& message);
  void PowerMessage(const TMessage& message);
  // The date shown while the pointer rests on the clock: a tooltip of the system's, shown at the
  // pointer when the system says the pointer hovers, and hidden when it leaves.
  void HoverMessage(const TMessage& message);
  void SetHoverText(const std::string& text);
  void HideHoverTip();
  void WatchSession();
  void UnwatchSession();

  TSize DialSize() const override { return {Width(), Height()}; }
  TBitmap32List* GlassImages() const override { return Bitmap32List1; }

  // The controller, made when first needed: it acts on LayeredForm1, which the stream creates.
  TClockController& Controller();

  std::unique_ptr<TWindowPort> FWindowPort;
  TRegistrySettings FSettings;
  TRunValueAutostart FAutostart;
  std::unique_ptr<TClockController> FController;
  bool FSessionWatched = false;
  HPOWERNOTIFY FDisplayNotify = nullptr;
  HWND FWatchingWindow = nullptr;
  TWindowHandle FHoverTip;
  std::wstring FHoverText;
};

extern TForm1* Form1;

// Makes the clock window's component classes known to form streams.
void RegisterClockClasses();
