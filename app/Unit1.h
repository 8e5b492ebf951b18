#pragma once
// The clock window: its components, start-up and lifecycle, the menu commands and the placement
// modes. Its drawing is TClockDial's.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "app/ClockDial.h"
#include "forms/Forms.h"
#include "forms/Menus.h"
#include "forms/Timers.h"
#include "gfx/Bitmap32List.h"
#include "layered/LayeredForm.h"

class TForm1 : public TForm, public TClockDial {
 public:
  explicit TForm1(TComponent* AOwner);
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

 private:
  void PlayIntro();
  void SetStayOnTop(bool Enable);
  void SetOnDesktop(bool Enable);
  void SetAutostart(bool Enable);
  // What the "StayOnTop" and "OnDesktop" items do once the menu has turned the chosen one's check
  // mark: apply or undo its mode, and store both.
  void ChoosePlacement(TMenuItem* chosen, void (TForm1::*setChosen)(bool), TMenuItem* other,
                       void (TForm1::*setOther)(bool));

  TSize DialSize() const override { return {Width(), Height()}; }
  TBitmap32List* GlassImages() const override { return Bitmap32List1; }

  // The whole-window alpha at which the fade-in ends. (The dial state FGlass, FTextColor and
  // FHandColor is TClockDial's.)
  int32_t FTargetAlpha = 0;
};

extern TForm1* Form1;

// Makes the clock window's component classes known to form streams.
void RegisterClockClasses();
