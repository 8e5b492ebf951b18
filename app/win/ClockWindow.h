#pragma once
// The clock window on Windows: the form, read with its components from the form stream, is the
// shell around the clock's behaviour (app/core/ClockController.h). Its menu items and timers bind
// the controller's handlers (kClockHandlers); the form answers the controller as its window port
// and handles what only Windows has. Every clock belongs to a set (WinClocks.h): it has its
// number, its values under that number's key, and its ticks from the set's one timer.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/ClockController.h"
#include "app/dial/ClockDial.h"
#include "app/win/HoverTip.h"
#include "base/Handles.h"
#include "forms/Bitmap32List.h"
#include "forms/Forms.h"
#include "forms/Menus.h"
#include "forms/Timers.h"
#include "layered/LayeredForm.h"
#include "settings/RegistrySettings.h"

class TClockSet;

class TForm1 : public TForm, private TClockWindowPort {
 public:
  TForm1(TComponent* AOwner, TClockSet& set, int number);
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
  TMenuItem* ClickThrough1 = nullptr;
  TMenuItem* HideForFullScreen1 = nullptr;
  TMenuItem* TimeZone1 = nullptr;
  TMenuItem* Local1 = nullptr;
  TMenuItem* N5 = nullptr;
  TMenuItem* Size1 = nullptr;
  TMenuItem* N751 = nullptr;
  TMenuItem* N1001 = nullptr;
  TMenuItem* N1251 = nullptr;
  TMenuItem* N1501 = nullptr;
  TMenuItem* N2001 = nullptr;
  TMenuItem* NewClock1 = nullptr;
  TMenuItem* RemoveClock1 = nullptr;

  // The form's own event handlers, bound by name from the stream; those of its menu items and
  // timers are the controller's (kClockHandlers).
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormShow(TObject* Sender);
  // LayeredForm1's OnPaint: the dial draws the frame.
  void LayeredForm1Paint(TObject* Sender, PBitmap32 Skin, PBitmap32 Alpha);

  TClockDial& Dial() { return FDial; }
  // The clock's behaviour, made when first needed: it acts on LayeredForm1, which the stream
  // creates.
  TClockController& Controller();

  // Times how long a clock sunk into the desktop stays lifted above the windows when another start
  // of the program asks for it. Made in code; tests shorten its interval.
  TTimer* ViewTimer = nullptr;

 protected:
  void WndProc(TMessage& message) override;
  void WindowRestored() override;

 private:
  class TFormDial : public TClockDial {
   public:
    explicit TFormDial(TForm1& form) : FForm(form) {}

   private:
    TSize DialSize() const override { return {FForm.Width(), FForm.Height()}; }
    TBitmap32List* GlassImages() const override { return FForm.Bitmap32List1; }
    TForm1& FForm;
  };

  // --- TClockWindowPort
  void ActivateFrame() override;
  TPoint Position() const override { return {Left(), Top()}; }
  TRect Bounds() const override;
  void MoveTo(TPoint place) override { Resize(place, Width()); }
  void Resize(TPoint place, int side) override;
  void SetStayOnTop(bool on) override;
  void SetOnDesktop(bool on) override;
  void Raise() override;
  void SetVisible(bool on) override;
  void SetMovable(bool on) override;
  void SetClickThrough(bool on) override;
  // The pointer through the window while Click Through is on and the click-back key not held.
  void ApplyPassThrough();
  void SetHoverText(const std::string& text) override { FHoverTip.SetText(text); }
  int Dpi() const override;
  std::vector<TMonitor> Monitors() const override;
  TRect PrimaryWorkArea() const override;
  std::string LongDate() const override;
  std::string LongDateOf(const TWallTime& date) const override;
  void ShowError(const std::string& message) override;
  void OpenWebPage(const std::string& address) override;
  // The program ends, with every clock, from any clock's "Close".
  void Quit() override { Application->Terminate(); }
  void StartTimer(TClockTimer timer, unsigned milliseconds) override;
  void StopTimer(TClockTimer timer) override;
  uint64_t SteadyMilliseconds() const override { return GetTickCount64(); }
  TTimer& Timer(TClockTimer timer) const;

  // Handles the messages of the desktop around the clock. They come on the clock's window and on
  // the application's (which, top-level and always there, gets them also while the clock is sunk
  // into the desktop or has lost its window), so each is handled idempotently; all go on to their
  // default handling.
  void DesktopMessage(const TMessage& message);
  void PowerMessage(const TMessage& message);
  void FullScreenMessage(const TMessage& message);
  void WatchSession();
  void UnwatchSession();

  TFormDial FDial{*this};
  THoverTip FHoverTip{[this] { return Handle(); }};
  TClockSet& FSet;
  int FNumber;
  TRegistrySettings FSettings;
  TRunValueAutostart FAutostart;
  std::unique_ptr<TClockController> FController;
  bool FSessionWatched = false;
  HPOWERNOTIFY FDisplayNotify = nullptr;
  HWND FWatchingWindow = nullptr;
  bool FAppBar = false;  // the application window is registered as a desktop toolbar
  bool FClickThrough = false;
  int FClickBack = 0;  // the listener of the click-back key while Click Through is on
};

extern TForm1* Form1;

// Makes the clock window's component classes known to form streams.
void RegisterClockClasses();
