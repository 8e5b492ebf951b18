// floor_clock: the least a desktop clock of this kind can cost on X11, for comparison with the
// running clock (bench/desktop-clocks.sh measures both). Xlib alone: it makes a SIDE x SIDE window
// (196 unless told) on a 32-bit visual, each pixel with its alpha, fills its image once with a
// translucent disc and puts it whole on the window; then once a second, at the start of each
// second, it changes a STRIP x STRIP square at the centre (60 unless told, about what a second
// hand's move changes) and puts that square alone with XPutImage, flushes, and sleeps: one wakeup
// a second, nothing drawn.
//
//   floor_clock [--side SIDE] [--strip STRIP] [--at X Y]
//
// The window is placed at X, Y (0, 0 unless told) and runs until the program is ended.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

volatile sig_atomic_t ended = 0;

// A premultiplied pixel of the colour and alpha.
uint32_t Premultiplied(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  return alpha << 24 | (red * alpha / 255) << 16 | (green * alpha / 255) << 8 | blue * alpha / 255;
}

int Number(const char* text) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || n < 0 || n > 4096) {
    std::fprintf(stderr, "floor_clock: '%s' is no number of pixels\n", text);
    std::exit(2);
  }
  return int(n);
}

// Sleeps until the start of the next second of the wall clock, as a clock's tick does.
void SleepToNextSecond() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  timespec next{now.tv_sec + 1, 0};
  while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &next, nullptr) == EINTR && !ended) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  int side = 196, strip = 60, x = 0, y = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--side") == 0 && i + 1 < argc) {
      side = Number(argv[++i]);
    } else if (std::strcmp(argv[i], "--strip") == 0 && i + 1 < argc) {
      strip = Number(argv[++i]);
    } else if (std::strcmp(argv[i], "--at") == 0 && i + 2 < argc) {
      x = Number(argv[++i]);
      y = Number(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: floor_clock [--side SIDE] [--strip STRIP] [--at X Y]\n");
      return 2;
    }
  }
  if (side < 1 || strip > side) {
    std::fprintf(stderr, "floor_clock: the strip must fit in the window\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "floor_clock: cannot open the X display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  XVisualInfo visual{};
  if (!XMatchVisualInfo(display, screen, 32, TrueColor, &visual)) {
    std::fprintf(stderr, "floor_clock: the display has no 32-bit visual\n");
    return 1;
  }
  const Window root = RootWindow(display, screen);
  XSetWindowAttributes attributes{};
  attributes.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
  attributes.border_pixel = 0;
  attributes.background_pixel = 0;
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  const Window window =
      XCreateWindow(display, root, x, y, unsigned(side), unsigned(side), 0, 32, InputOutput, visual.visual,
                    CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
  XStoreName(display, window, "floor_clock");
  XSizeHints hints{};
  hints.flags = PPosition | USPosition;
  hints.x = x;
  hints.y = y;
  XSetWMNormalHints(display, window, &hints);
  const GC gc = XCreateGC(display, window, 0, nullptr);

  // A translucent disc on a transparent square, in this machine's order of a 32-bit number.
  std::vector<uint32_t> pixels(size_t(side) * size_t(side), 0);
  const double centre = (side - 1) / 2.0, radius = side / 2.0;
  for (int row = 0; row < side; ++row)
    for (int column = 0; column < side; ++column)
      if (std::hypot(column - centre, row - centre) < radius)
        pixels[size_t(row) * size_t(side) + size_t(column)] = Premultiplied(240, 240, 232, 200);
  XImage* image = XCreateImage(display, visual.visual, 32, ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                               unsigned(side), unsigned(side), 32, side * 4);
  const uint32_t probe = 1;
  image->byte_order = *reinterpret_cast<const uint8_t*>(&probe) == 1 ? LSBFirst : MSBFirst;

  std::signal(SIGTERM, [](int) { ended = 1; });
  std::signal(SIGINT, [](int) { ended = 1; });
  XMapWindow(display, window);
  XFlush(display);

  const int at = (side - strip) / 2;
  for (uint32_t second = 0; !ended; ++second) {
    bool whole = false;
    // What has come from the server meanwhile (an exposure asks for the whole image), without
    // waiting for more.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == Expose) whole = true;
    }
    if (whole) {
      XPutImage(display, window, gc, image, 0, 0, 0, 0, unsigned(side), unsigned(side));
    } else if (strip > 0) {
      // The square changes its shade every second, as a hand's pixels do.
      const uint32_t shade = Premultiplied(40 + second % 2 * 160, 40, 40, 255);
      for (int row = at; row < at + strip; ++row)
        for (int column = at; column < at + strip; ++column)
          pixels[size_t(row) * size_t(side) + size_t(column)] = shade;
      XPutImage(display, window, gc, image, at, at, at, at, unsigned(strip), unsigned(strip));
    }
    XFlush(display);
    SleepToNextSecond();
  }
  image->data = nullptr;  // the pixels are the vector's
  XDestroyImage(image);
  XFreeGC(display, gc);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
