#pragma once
// The native clock on a Wayland compositor that offers layer-shell (zwlr_layer_shell_v1, through
// gtk-layer-shell: wlroots compositors such as sway, and KWin): a surface of the compositor's
// bottom layer (OnDesktop, and an ordinary clock, as no layer lies among the windows) or top layer
// (StayOnTop), a dock of KWin's while it shows the desktop (DesktopPlacement.h's TLayerRole),
// anchored at the top left corner of one monitor, its place being its margins there.
// GTK paints it from the window's image where the frame changed; its input region is where the
// image is not transparent, so that clicks on the transparent corners go to what lies beneath.
//
// Pointer positions on a layer surface are its own, and compositors differ in what they are
// relative to while the surface moves under a held button; so the surface stays where it is during
// a drag and moves once, when the button is released.
#include <gtk/gtk.h>

#include "app/gtk/ClockSurface.h"

class TLayerSurface final : public TClockSurface {
 public:
  // Makes the window a layer surface; runs before the window is realized.
  explicit TLayerSurface(GtkWidget* window);
  ~TLayerSurface() override;
  TLayerSurface(const TLayerSurface&) = delete;
  TLayerSurface& operator=(const TLayerSurface&) = delete;

  // Whether the display is a Wayland compositor's that offers layer-shell (after gtk_init).
  static bool Supported();

  void Push(TWindowImage& image, const TWindowImage::TUpdate& update) override;
  void ShapeAll(const TWindowImage& image) override;
  void SetPassThrough(const TWindowImage& image, bool on) override;
  TPoint Position() const override;
  void MoveTo(TPoint place) override;
  bool MovesWhileDragged() const override { return false; }
  void SetPlacement(TPlacement placement) override;
  // No surface rises within its layer: one in the bottom layer comes to the top one for a while
  // (kViewMilliseconds), as a clock on the desktop comes above the windows on X11.
  void Raise() override;

 private:
  GdkMonitor* MonitorAt(TPoint place) const;
  void ApplyRole();
  void SetDesktopShown(bool shown);
  static void SessionBusReady(GObject* source, GAsyncResult* result, gpointer data);
  void EndRaise();

  GtkWidget* FWindow;
  TPoint FPlace;
  TPlacement FPlacement = TPlacement::Ordinary;
  TLayerRole FRole = PlacementRole(TPlacement::Ordinary, false, false);
  bool FDesktopShown = false;
  bool FPassThrough = false;
  GCancellable* FCancellable = nullptr;
  GDBusConnection* FBus = nullptr;
  guint FShowingSignal = 0;
  guint FRaiseTimeout = 0;
};
