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
  if (update.ShapeChanged) Shape(image, update.Top, update.Bottom, composited);
  for (const TRect& area : update.Areas) SendArea(image, area);
  XFlush(FDisplay);
}

void TX11Push::ShapeAll(const TWindowImage& image, bool composited) {
  Shape(image, 0, INT_MAX, composited);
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

// Input only where the frame is not transparent, as a layered window is hit-tested. Only the band
// of the rows that changed is sent again: taken out of the shape, and its runs added.
void TX11Push::Shape(const TWindowImage& image, int top, int bottom, bool composited) {
  if (image.Height() == 0) return;
  const bool whole = top <= 0 && bottom >= image.Height();
  std::vector<XRectangle> rects;
  for (int y = whole ? 0 : top; y < (whole ? image.Height() : bottom); ++y)
    for (const TOpaqueRuns::TRun& run : image.Opaque().Row(y))
      rects.push_back({short(run.Left), short(y), static_cast<unsigned short>(run.Right - run.Left), 1});
  for (int kind : {ShapeInput, ShapeBounding}) {
    if (kind == ShapeBounding && composited) {
      XShapeCombineMask(FDisplay, FWindow, ShapeBounding, 0, 0, None, ShapeSet);
      continue;
    }
    if (!whole) {
      XRectangle band{0, short(top), static_cast<unsigned short>(image.Width()),
                      static_cast<unsigned short>(bottom - top)};
      XShapeCombineRectangles(FDisplay, FWindow, kind, 0, 0, &band, 1, ShapeSubtract, YXBanded);
    }
    XShapeCombineRectangles(FDisplay, FWindow, kind, 0, 0, rects.data(), int(rects.size()),
                            whole ? ShapeSet : ShapeUnion, YXBanded);
  }
}
