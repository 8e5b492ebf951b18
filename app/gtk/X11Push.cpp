#include "app/gtk/X11Push.h"

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <climits>
#include <cstdint>
#include <vector>

TX11Push::TX11Push(Display* display, Window window, Visual* visual, int depth)
    : FDisplay(display), FWindow(window), FVisual(visual), FDepth(depth) {}

TX11Push::~TX11Push() {
  if (FGc) XFreeGC(FDisplay, FGc);
}

void TX11Push::Push(TWindowImage& image, const TWindowImage::TUpdate& update, bool composited) {
  if (update.Whole)
    Shape(image, composited);
  else if (update.ShapeChanged)
    ShapeChanges(update, composited);
  for (const TRect& area : update.Areas) SendArea(image, area);
  XFlush(FDisplay);
}

void TX11Push::ShapeAll(const TWindowImage& image, bool composited) {
  Shape(image, composited);
  XFlush(FDisplay);
}

void TX11Push::SendArea(TWindowImage& image, TRect area) {
  if (area.Width() <= 0 || area.Height() <= 0) return;
  if (FGc == nullptr) FGc = XCreateGC(FDisplay, FWindow, 0, nullptr);
  XImage* x = XCreateImage(FDisplay, FVisual, unsigned(FDepth), ZPixmap, 0, reinterpret_cast<char*>(image.Bits()),
                           unsigned(image.Width()), unsigned(image.Height()), 32, int(image.Stride()));
  if (x == nullptr) return;
  // The pixels are 32-bit numbers in this machine's order; Xlib converts them for the server.
  const uint32_t probe = 1;
  x->byte_order = *reinterpret_cast<const uint8_t*>(&probe) == 1 ? LSBFirst : MSBFirst;
  XPutImage(FDisplay, FWindow, FGc, x, area.Left, area.Top, area.Left, area.Top, unsigned(area.Width()),
            unsigned(area.Height()));
  x->data = nullptr;  // the pixels are the image's
  XDestroyImage(x);
}

namespace {

// One-pixel-high rectangles, row by row and from left to right, as X11 takes them.
std::vector<XRectangle> XRects(const std::vector<TRect>& rects) {
  std::vector<XRectangle> x;
  x.reserve(rects.size());
  for (const TRect& r : rects)
    x.push_back(
        {short(r.Left), short(r.Top), static_cast<unsigned short>(r.Width()), static_cast<unsigned short>(r.Height())});
  return x;
}

}  // namespace

// Input only where the frame is not transparent, as a layered window is hit-tested; without a
// compositing manager the visible shape is the same. With one, the window is shown whole, its
// pixels' alpha cutting it: its visible shape is taken away with the whole shape sent, and stays
// away as the frames change it.
void TX11Push::Shape(const TWindowImage& image, bool composited) {
  if (image.Height() == 0) return;
  const std::vector<XRectangle> rects = XRects(image.Opaque().Rectangles());
  for (int kind : {ShapeInput, ShapeBounding}) {
    if (kind == ShapeBounding && composited)
      XShapeCombineMask(FDisplay, FWindow, ShapeBounding, 0, 0, None, ShapeSet);
    else
      XShapeCombineRectangles(FDisplay, FWindow, kind, 0, 0, const_cast<XRectangle*>(rects.data()), int(rects.size()),
                              ShapeSet, YXBanded);
  }
}

void TX11Push::ShapeChanges(const TWindowImage::TUpdate& update, bool composited) {
  std::vector<XRectangle> lost = XRects(update.Lost), gained = XRects(update.Gained);
  for (int kind : {ShapeInput, ShapeBounding}) {
    if (kind == ShapeBounding && composited) continue;
    if (!lost.empty())
      XShapeCombineRectangles(FDisplay, FWindow, kind, 0, 0, lost.data(), int(lost.size()), ShapeSubtract, YXBanded);
    if (!gained.empty())
      XShapeCombineRectangles(FDisplay, FWindow, kind, 0, 0, gained.data(), int(gained.size()), ShapeUnion, YXBanded);
  }
}
