#pragma once
// What the native clock's window is to the window system: an X11 window placed through the window
// manager's conventions (X11Surface.h) or, on a Wayland compositor that offers layer-shell, a
// surface in one of its layers (LayerSurface.h). The GTK shell (GtkClock.h) owns one and leaves to
// it how frames reach the screen, where the window is and how it keeps its placement; the window,
// its signals, the menu and the timers are the shell's.
#include <functional>

#include "app/gtk/DesktopPlacement.h"
#include "gfx/Geometry.h"
#include "gfx/WindowPixels.h"

class TClockSurface {
 public:
  virtual ~TClockSurface() = default;

  // The part of the image that the update names goes to the screen, and the input shape (each
  // row's outline: the whole face) follows when an outline changed.
  virtual void Push(TWindowImage& image, const TWindowImage::TUpdate& update) = 0;
  // Sends the whole input shape again (a compositing manager came or went, the window was shown).
  virtual void ShapeAll(const TWindowImage& image) = 0;
  // Whether the pointer goes through the window to what lies beneath (an empty input shape).
  virtual void SetPassThrough(const TWindowImage& image, bool on) = 0;

  // The window's top left corner on the screen (where it was asked to be until it is shown).
  virtual TPoint Position() const = 0;
  virtual void MoveTo(TPoint place) = 0;
  // Whether the window follows the pointer while it is dragged; otherwise it moves once, when the
  // drag ends.
  virtual bool MovesWhileDragged() const = 0;

  virtual void SetPlacement(TPlacement placement) = 0;
  // Raises the window to the top of its band (above the windows, among them, or on the desktop).
  virtual void Raise() = 0;

  // The window manager has moved the window on its own (to keep it on the screen, to another
  // monitor): its new place, once the moves have settled.
  std::function<void()> OnMovedByManager;
  // A full-screen window has become the active one on the clock's monitor (true), or no longer is;
  // where the window system tells it.
  std::function<void(bool covered)> OnFullScreen;
};
