#pragma once
// The clock on the Linux desktop: a GTK 3 window on X11 (XWayland under Wayland) that shows the
// frames of the same composition and drawing as the Windows program, with the same menu, read from
// the same form stream, the same options and rules (app/ClockRules.h), and its settings in a file
// (settings/SettingsFile.h).
//
// The steps keep the Windows clock window's names: FormCreate reads and applies the settings,
// FormShow the placement, Timer1Timer draws each second, PlayIntro fades the clock in; the menu
// items call the handlers named in the form stream.
#include <gtk/gtk.h>

#include <any>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/ClockRules.h"
#include "app/OffscreenClock.h"
#include "forms/Components.h"
#include "forms/MenuItem.h"
#include "gfx/DisplayScale.h"
#include "settings/AutostartFile.h"
#include "settings/SettingsFile.h"

// The monitor's scale, s = dpi / 96, from GDK's window scale and the display's resolution
// (Xft.dpi), read in one place. The clock draws itself at that scale in device pixels (the window
// is kept at GDK's scale 1, see main.cpp), as the Windows program does at its monitor's dpi.
struct TDisplayScale {
  int WindowScale = 1;  // GDK's integer scale (GDK_SCALE, the desktop's setting)
  double Dpi = 96;      // the resolution fonts are set for, at that scale
  double Scale() const { return WindowScale * Dpi / 96; }
  // The dpi the clock is drawn at: s x 96, whole, within the range the drawing takes.
  int ClockDpi() const { return ClampDpi(int(std::lround(Scale() * kBaseDpi))); }
};

class TGtkClock : public TComponent {
 public:
  // The face, the glass and the menu come from the form stream; settings and the autostart entry
  // from those files. programPath is what the autostart entry starts.
  TGtkClock(std::span<const uint8_t> formStream, TSettingsFile settings, TAutostartFile autostart,
            std::string programPath, TDisplayScale scale);
  ~TGtkClock() override;

  // The clock's X window exists from construction on (not yet shown), for the session's claim.
  GtkWidget* Window() const { return FWindow; }

  // Reads and applies the settings (errors shown in a message box, the rest of the step skipped),
  // applies the placement, shows the window and starts the ticks and the intro.
  void Start();
  // Another start of the program asked for the clock: it comes within reach and to the top; a
  // clock on the desktop comes above the windows for a while.
  void BringIntoView();
  // Stores the position and ends the main loop: "Close", and the session's end (SIGTERM, SIGHUP,
  // SIGINT).
  void Close();

  // Shows the error in a message box captioned "Quorvane Desktop Clock", and on standard error, and
  // returns when the box is closed; ticks go on meanwhile.
  static void ShowError(const std::string& message);

  // Menu items, found by name once the menu is read.
  TMenuItem *Autostart1, *GlassEffect1, *StayOnTop1, *OnDesktop1;

  // Handlers the form stream names.
  void Black1Click(TObject* Sender);
  void N801Click(TObject* Sender);
  void est1Click(TObject* Sender);
  void GlassEffect1Click(TObject* Sender);
  void Autostart1Click(TObject* Sender);
  void Lumidal1Click(TObject* Sender);
  void StayOnTop1Click(TObject* Sender);
  void OnDesktop1Click(TObject* Sender);

  const std::any* FindMethod(std::string_view name) const override;

 private:
  void FormCreate();
  void FormShow();
  void Timer1Timer();
  void PlayIntro();
  // One step of the intro; the next is armed after its pause.
  void IntroStep();
  void SetStayOnTop(bool Enable);
  void SetOnDesktop(bool Enable);
  void SetAutostart(bool Enable);
  // Stores both placement options ("StayOnTop" and "OnDesktop") as their items show them.
  void StorePlacement();
  void ApplyPlacement();
  void SavePosition();
  void KeepWithinReach();
  void MoveToTopRight();
  TPoint Position() const;
  void Move(TPoint place);

  // Takes the frame the composition has just made: multiplies it by the whole-window alpha into
  // the window's image, updates the input region (and without a compositor the window's shape)
  // where the image is not transparent, and has the window drawn.
  void PushFrame();
  void UpdateShape();
  void PopupMenu(GdkEventButton* event);
  GtkWidget* BuildMenu(const TMenuItem& parent);
  void WatchDrag();

  // Runs `act` as an event handler: an error is shown, never passed on into GTK.
  template <class TAct>
  static void Guard(TAct act);
  // Runs Method once after the time, guarded, with its source id in Source while it waits.
  template <void (TGtkClock::*Method)(), guint TGtkClock::*Source>
  void ArmOnce(unsigned milliseconds);

  TOffscreenClock FClock;
  TOffscreenLayeredFrame& LayeredForm1;
  TMenuItem FMenuItems{nullptr};  // the menu's top level
  std::map<std::string, std::any, std::less<>> FMethods;
  TSettingsFile FSettings;
  TAutostartFile FAutostart;
  std::string FProgramPath;
  TDisplayScale FDisplayScale;

  GtkWidget* FWindow = nullptr;
  GtkWidget* FMenu = nullptr;
  cairo_surface_t* FImage = nullptr;
  cairo_region_t* FOpaque = nullptr;  // where the image is not transparent
  bool FComposited = false;
  std::optional<TPoint> FPlace;  // the position asked for before the window is shown

  std::vector<cairo_rectangle_int_t> FRuns;  // the rows' runs of the opaque region, kept for reuse
  TMenuItem* FChosen = nullptr;              // the item chosen in the menu, until its Click runs

  unsigned FIntroDelay = 1000;  // Timer2's interval
  int32_t FTargetAlpha = 0;
  int FIntroStep = 0;   // the next fade step, from 1
  int FIntroColor = 0;  // the next dial text colour of the intro; -1 while the clock fades in
  guint FTickSource = 0, FIntroSource = 0, FDragSource = 0, FViewSource = 0;
  bool FDragEnding = false;
};
