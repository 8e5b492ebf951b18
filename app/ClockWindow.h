#pragma once
// The clock window: its components, start-up and lifecycle, the menu commands and the placement
// modes. Its drawing is TClockDial's.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/ClockDial.h"
#include "app/ClockRules.h"
#include "forms/Bitmap32List.h"
#include "forms/Forms.h"
#include "forms/Menus.h"
#include "forms/Timers.h"
#include "layered/LayeredForm.h"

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

  // How the intro waits between its steps; tests replace it so as not to wait for real.
  std::function<void(DWORD milliseconds)> Sleep = [](DWORD milliseconds) { SleepEx(milliseconds, FALSE); };

  // How long a clock sunk into the desktop stays lifted above the windows when another start of
  // the program asks for it (see BringIntoView). Made in code; tests shorten its interval.
  TTimer* ViewTimer = nullptr;

 protected:
  void WndProc(TMessage& message) override;
  void WindowRestored() override;

 private:
  void PlayIntro();
  void SetStayOnTop(bool Enable);
  void SetOnDesktop(bool Enable);
  void SetAutostart(bool Enable);
  // The messages of the desktop around the clock, on the clock's window and on the application's
  // (which, top-level and always there, gets them also while the clock is sunk into the desktop
  // or has lost its window); each is handled idempotently, as it may come on both. The messages
  // go on to their default handling.
  void DesktopMessage(const TMessage& message);
  // WM_DPICHANGED: the clock at the new scale (dpi), at the suggested place.
  void DpiChanged(int dpi, const RECT& suggested);
  void SavePosition();
  // A clock whose window meets no monitor goes to the top right corner of the primary one.
  void KeepWithinReach();
  void MoveToTopRight();
  // The chosen placement applied again to a window or a desktop that is new: nothing is stored,
  // as the choice has not changed.
  void ApplyPlacement();
  void BringIntoView();
  void ViewTimerTimer(TObject* Sender);
  // Arms Timer1 for the start of the next second.
  void ArmNextTick();
  // Stores both placement options ("StayOnTop" and "OnDesktop") as their items show them.
  void StorePlacement();

  TSize DialSize() const override { return {Width(), Height()}; }
  TBitmap32List* GlassImages() const override { return Bitmap32List1; }

  // The whole-window alpha at which the fade-in ends: the checked transparency level. (The dial
  // state FGlass, FTextColor and FHandColor is TClockDial's.)
  int32_t FTargetAlpha = 0;
  // The text of the last tick's error, shown once; empty after a tick that succeeded.
  std::string FTickError;
};

extern TForm1* Form1;

// Makes the clock window's component classes known to form streams.
void RegisterClockClasses();
