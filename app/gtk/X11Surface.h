#pragma once
// The native clock as an X11 window (also under XWayland): frames and the input shape go to it
// through TX11Push (app/gtk/X11Push.h), and its placement is asked of the window manager through
// the EWMH window type and states that the window manager found needs (app/gtk/DesktopPlacement.h).
//
// The window manager and the desktop's wallpaper window are watched on the root window
// (_NET_SUPPORTING_WM_CHECK, _NET_CLIENT_LIST): a new window manager, or a wallpaper window come
// or gone, has the placement asked again as they need it. So is the active window
// (_NET_ACTIVE_WINDOW), whose state and place tell whether a full-screen window covers the clock's
// monitor (_NET_WM_STATE_FULLSCREEN): property changes only, no polling. A change of the window
// type takes the window off the screen and back, as the type is read only when a window is mapped;
// it is mapped again once the window manager has let it go (ICCCM: WM_STATE withdrawn), so that
// the window manager's clean-up of the old window cannot drop the states asked for the new one.
#include <gtk/gtk.h>

#include <optional>

#include "app/gtk/ClockSurface.h"
#include "app/gtk/X11Push.h"

class TX11Surface final : public TClockSurface {
 public:
  // The window is GTK's, realized, on an X11 display.
  explicit TX11Surface(GtkWidget* window);
  ~TX11Surface() override;
  TX11Surface(const TX11Surface&) = delete;
  TX11Surface& operator=(const TX11Surface&) = delete;

  void Push(TWindowImage& image, const TWindowImage::TUpdate& update) override;
  void ShapeAll(const TWindowImage& image) override;
  void SetPassThrough(const TWindowImage& image, bool on) override;
  TPoint Position() const override;
  void MoveTo(TPoint place) override;
  bool MovesWhileDragged() const override { return true; }
  void SetPlacement(TPlacement placement) override;
  void Raise() override;

 private:
  bool Composited() const;
  TPoint ShownPosition() const;

  TDesktopFacts ReadDesktop();
  // Asks the window manager for the placement's hints for the desktop as it is now.
  void ApplyPlacement();
  void ApplyHints(const TWindowHints& hints);
  // Takes the window off the screen and maps it back with the hints of the new type.
  void BeginRemap();
  void FinishRemap();
  void WindowMapped();
  void AskMapStates();
  void SendState(long action, const char* state);
  void SetTransientFor(unsigned long window);
  void WindowMovedOrSized();
  // Follows the active window: watches its state and place from now on.
  void WatchActiveWindow();
  // Whether the active window is full-screen on the clock's monitor; said when that changes.
  void CheckFullScreen();
  static GdkFilterReturn ActiveFilter(GdkXEvent* xevent, GdkEvent* event, gpointer data);

  static GdkFilterReturn RootFilter(GdkXEvent* xevent, GdkEvent* event, gpointer data);
  static GdkFilterReturn WindowFilter(GdkXEvent* xevent, GdkEvent* event, gpointer data);

  GtkWidget* FWindow;
  Display* FDisplay;
  Window FXid;
  TX11Push FPush;

  TPlacement FPlacement = TPlacement::Ordinary;
  std::optional<TWindowHints> FHints;  // as last asked of the window manager
  TDesktopFacts FDesktop;
  unsigned long FWallpaper = 0;  // the wallpaper window found, 0 without one
  unsigned long FTransientFor = 0;
  std::optional<TWindowHints> FRemapping;  // the hints to map the window again with
  bool FMapSeen = false;                   // the window manager has mapped the window
  bool FRemapOnMap = false;                // a remap waits for that
  guint FRemapTimeout = 0;
  guint FSettleTimeout = 0;
  Window FActive = 0;  // the active window watched, 0 for none
  bool FFullScreen = false;

  std::optional<TPoint> FPlace;  // where the window was last asked to be
};
