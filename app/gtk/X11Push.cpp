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
  else
    ShapeChanges(image, update, composited);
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

// Input within each row's outline (the whole face, as a layered window's disc of smallest alpha
// takes clicks on Windows), or nowhere while the window lets the pointer through: the outline
// changes only with the face, not with the hands. Without a compositing manager the visible shape
// is the runs that are not transparent, as a layered window shows them; with one, the window is
// shown whole, its pixels' alpha cutting it: its visible shape is taken away with the whole shape
// sent, and stays away as the frames change it.
void TX11Push::Shape(const TWindowImage& image, bool composited) {
  if (image.Height() == 0) return;
  SendInputShape(image);
  if (composited) {
    XShapeCombineMask(FDisplay, FWindow, ShapeBounding, 0, 0, None, ShapeSet);
    return;
  }
  const std::vector<XRectangle> rects = XRects(image.Opaque().Rectangles());
  XShapeCombineRectangles(FDisplay, FWindow, ShapeBounding, 0, 0, const_cast<XRectangle*>(rects.data()),
                          int(rects.size()), ShapeSet, YXBanded);
}

void TX11Push::SendInputShape(const TWindowImage& image) {
  std::vector<XRectangle> rects;
  if (!FPassThrough) rects = XRects(image.Opaque().OutlineRectangles());
  XShapeCombineRectangles(FDisplay, FWindow, ShapeInput, 0, 0, rects.data(), int(rects.size()), ShapeSet, YXBanded);
}

void TX11Push::ShapeChanges(const TWindowImage& image, const TWindowImage::TUpdate& update, bool composited) {
  if (update.OutlineChanged) SendInputShape(image);
  if (composited || !update.ShapeChanged) return;
  std::vector<XRectangle> lost = XRects(update.Lost), gained = XRects(update.Gained);
  if (!lost.empty())
    XShapeCombineRectangles(FDisplay, FWindow, ShapeBounding, 0, 0, lost.data(), int(lost.size()), ShapeSubtract,
                            YXBanded);
  if (!gained.empty())
    XShapeCombineRectangles(FDisplay, FWindow, ShapeBounding, 0, 0, gained.data(), int(gained.size()), ShapeUnion,
                            YXBanded);
}

void TX11Push::SetPassThrough(const TWindowImage& image, bool on) {
  if (FPassThrough == on) return;
  FPassThrough = on;
  if (image.Height() == 0) return;
  SendInputShape(image);
  XFlush(FDisplay);
}
