#pragma once
// The clock on the Linux desktop: a GTK 3 window around the behaviour it shares with the Windows
// program (app/core/ClockController.h), answering the controller as its window port. It holds only
// what GTK has: the window and its signals, the drag, the menu's widgets and the main loop's
// timers; frames, place and placement are its surface's (ClockSurface.h). Its ticks come from the
// set's one timer, and what the session tells through TGtkClocks.
//
// Use: 1. construct it (within the program's TClockSet); 2. Start() shows it; 3. the main loop
// runs; 4. Stop() stores its place before it is destroyed.
#include <gtk/gtk.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/core/ClockController.h"
#include "app/core/ClockMenu.h"
#include "app/core/FormValues.h"
#include "app/dial/OffscreenClock.h"
#include "app/gtk/ClockSurface.h"
#include "app/gtk/DesktopScale.h"
#include "app/gtk/GtkMenu.h"
#include "forms/ErrorBoxes.h"
#include "gfx/WindowPixels.h"
#include "settings/AutostartFile.h"
#include "settings/SettingsFile.h"

class TClockSet;

class TGtkClock : private TClockWindowPort {
 public:
  enum class TSurfaceKind { X11, LayerShell };

  // programPath is what the autostart entry starts. The display is GDK's X11 one for an X11
  // window, its Wayland one for a layer-shell surface.
  TGtkClock(std::span<const uint8_t> formStream, TSettingsFile settings, TAutostartFile autostart,
            std::string programPath, TDisplayScale scale, TSurfaceKind surface, TClockSet& set, int number);
  ~TGtkClock() override;

  TClockController& Controller() { return FController; }

  // Reads and applies the settings and the placement (errors shown in a message box, the rest of
  // the step skipped), shows the window and starts the timers as the form has them.
  void Start();
  // Stores the place; called after the main loop.
  void Stop();
  // Brings the clock into view: another start of the program asked for it.
  void BringIntoView();
  // Pass on what the session tells: the system's time or zone changed, a resume; a reason why
  // nobody can see any clock (the lock, the screen saver, the display off) begins or ends.
  void TimeChanged();
  void SetConcealed(TConcealment reason, bool on);
  // Takes the window off the screen at once, before the clock is destroyed.
  void Hide() { gtk_widget_hide(FWindow); }
  // Shows the message in a message box captioned "Quorvane Desktop Clock" (TErrorBoxes: one at a
  // time), and on standard error.
  void ShowError(const std::string& message) override;
  // The display's scale has changed (the desktop's settings): the clock is drawn afresh at it.
  void SetDisplayScale(TDisplayScale scale);

  // Shows why the program cannot go on, in a message box captioned "Quorvane Desktop Clock" and
  // on standard error, before any main loop runs; returns when the box is closed.
  static void ShowFatalError(const std::string& message);

 private:
  // --- TClockWindowPort
  void ActivateFrame() override;
  TPoint Position() const override;
  TRect Bounds() const override;
  void MoveTo(TPoint place) override;
  void Resize(TPoint place, int side) override;
  void SetStayOnTop(bool on) override;
  void SetOnDesktop(bool on) override;
  void Raise() override;
  void SetVisible(bool on) override;
  void SetMovable(bool on) override { FMovable = on; }
  void SetClickThrough(bool on) override;
  void SetHoverText(const std::string& text) override;
  int Dpi() const override { return FDisplayScale.ClockDpi(); }
  std::vector<TMonitor> Monitors() const override;
  TRect PrimaryWorkArea() const override;
  std::string LongDate() const override;
  std::string LongDateOf(const TWallTime& date) const override;
  static std::string LongDateText(const tm& date);
  void OpenWebPage(const std::string& address) override;
  void Quit() override;
  void StartTimer(TClockTimer timer, unsigned milliseconds) override;
  void StopTimer(TClockTimer timer) override;
  uint64_t SteadyMilliseconds() const override { return uint64_t(g_get_monotonic_time() / 1000); }

  // Takes the frame the composition has just made where it changed: scaled by the whole-window
  // alpha into the window's image, and that part and the input shape handed to the surface.
  void PushFrame();
  // The pointer through the window while Click Through is on and the click-back key not held.
  void ApplyPassThrough();
  // Sizes the window to the frame's side, in its own units (the monitor's scale divides device
  // pixels).
  void SetWindowSide(int side);
  // Tells the controller whether the window is out of sight: unmapped or minimised.
  void WindowSeen();
  void Place();
  void PopupMenu(GdkEventButton* event);
  // The clock's own move: from a press of the left button to its release, the pointer held. A
  // surface that does not follow the pointer moves by the pointer's way on release.
  void BeginDrag(GdkEventButton* event);
  void DragTo(int xRoot, int yRoot);
  void EndDrag(const GdkEventButton* release);
  void TimerFired(TClockTimer timer);

  void OpenErrorBox(const std::string& text);
  // Runs `act` as an event handler: an error is shown, never passed on into GTK.
  template <class TAct>
  void Guard(TAct act);

  TOffscreenClock FClock;
  TOffscreenLayeredFrame& FFrame;
  TClockMenu FMenuItems;
  TSettingsFile FSettings;
  TXdgAutostart FAutostart;
  TDisplayScale FDisplayScale;
  TClockSet& FSet;
  TClockController FController;
  TTimerValues FTimer1, FTimer2;

  GtkWidget* FWindow = nullptr;
  std::unique_ptr<TClockSurface> FSurface;
  TGtkMenu FMenu{[this](const std::function<void()>& click) { Guard(click); }};
  TWindowImage FImage;
  cairo_surface_t* FImageSurface = nullptr;  // FImage's pixels, for painting and exposures
  bool FUnmapped = false, FIconified = false;
  bool FMovable = true;
  bool FClickThrough = false;
  bool FX11 = false;
  int FClickBack = 0;  // the listener of the click-back key while Click Through is on (X11)
  bool FStayOnTop = false, FOnDesktop = false;
  TErrorBoxes FErrorBoxes;

  guint FTimerSources[3] = {};  // indexed by TClockTimer; the tick's slot stays 0, as the set's ticker runs it
  bool FDragging = false;
  TPoint FDragOffset;  // from the window's corner to the pointer where the drag began
  TPoint FDragStart;   // the window's corner and the pointer on it where the drag began
  TPoint FPressedAt;
};
