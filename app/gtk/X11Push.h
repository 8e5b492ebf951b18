#pragma once
// Puts the window's image (gfx/WindowPixels.h) on an X11 window: each changed part of a frame in a
// PutImage request of its own (no toolkit's paint cycle, so nothing comes back to wake the
// program), and the input shape, each row's outline (the face, its transparent dial too), sent again
// only when an outline changes. Without a compositing manager the window shows its pixels as they
// are, over black where translucent: its visible shape is then the image's runs of pixels that are
// not transparent, as a layered window's is on Windows: whole for a whole image, else only the pieces
// of rows that became transparent (taken out) and those that are no longer (added), which a moving
// hand keeps to a few a row. Xlib alone: the X11 surface pushes through it, and its tests run on a
// real X server.
#include <X11/Xlib.h>

#include "gfx/WindowPixels.h"

class TX11Push {
 public:
  // The window is on the display, of that visual and depth (32 bits: each pixel with its alpha).
  TX11Push(Display* display, Window window, Visual* visual, int depth);
  ~TX11Push();
  TX11Push(const TX11Push&) = delete;
  TX11Push& operator=(const TX11Push&) = delete;

  // Puts the update's areas of the image on the window and applies the shape's changes it names.
  void Push(TWindowImage& image, const TWindowImage::TUpdate& update, bool composited);
  // Sends the whole shape (a compositing manager came or went, the window was shown).
  void ShapeAll(const TWindowImage& image, bool composited);
  // Whether the pointer goes through the window (an empty input shape) instead of to it.
  void SetPassThrough(const TWindowImage& image, bool on);

 private:
  void SendArea(TWindowImage& image, TRect area);
  void Shape(const TWindowImage& image, bool composited);
  void ShapeChanges(const TWindowImage& image, const TWindowImage::TUpdate& update, bool composited);
  void SendInputShape(const TWindowImage& image);

  Display* FDisplay;
  Window FWindow;
  Visual* FVisual;
  int FDepth;
  GC FGc = nullptr;
  bool FPassThrough = false;
};
