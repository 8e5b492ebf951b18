/* test-window: a window of one colour for the end-to-end tests: an ordinary window where it is
 * told, without a frame (for the clock to lie above or below, to go full screen over it), or a
 * desktop shell's wallpaper window as plasmashell or GNOME's desktop-icons extension map one (the
 * screen's size, of the desktop's type, _NET_WM_WINDOW_TYPE_DESKTOP, on every workspace), or a
 * panel along the screen's top edge as a desktop's panel maps one (of the dock type, on every
 * workspace, reserving its rows with a strut, which the window manager takes out of the work area).
 * It runs until it is killed.
 *
 *   test-window --geometry WIDTHxHEIGHT+X+Y RRGGBB
 *   test-window --desktop RRGGBB
 *   test-window --panel HEIGHT RRGGBB
 *
 * Once the window is mapped it prints its window id (0x...) on standard output, so that a test
 * knows it. Clicks on it go to it as they go to a desktop or a window.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int usage(void) {
  fprintf(stderr, "usage: test-window --geometry WIDTHxHEIGHT+X+Y RRGGBB | --desktop RRGGBB | --panel HEIGHT RRGGBB\n");
  return 2;
}

/* The window's type, and every workspace, as a desktop's shell asks for its wallpaper and panels. */
static void set_type_on_every_workspace(Display* display, Window window, const char* typeName) {
  const Atom type = XInternAtom(display, typeName, False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  (const unsigned char*)&type, 1);
  const long all = 0xFFFFFFFF;
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32, PropModeReplace,
                  (const unsigned char*)&all, 1);
}

int main(int argc, char** argv) {
  int desktop = 0, panel = 0, x = 0, y = 0;
  unsigned width = 0, height = 0;
  if (argc == 3 && strcmp(argv[1], "--desktop") == 0) {
    desktop = 1;
  } else if (argc == 4 && strcmp(argv[1], "--panel") == 0) {
    char* end = NULL;
    const long rows = strtol(argv[2], &end, 10);
    if (*end != '\0' || rows <= 0 || rows > 1000) return usage();
    panel = 1;
    height = (unsigned)rows;
  } else if (argc == 4 && strcmp(argv[1], "--geometry") == 0) {
    const int parsed = XParseGeometry(argv[2], &x, &y, &width, &height);
    if ((parsed & (WidthValue | HeightValue | XValue | YValue)) != (WidthValue | HeightValue | XValue | YValue) ||
        (parsed & (XNegative | YNegative)) || width == 0 || height == 0)
      return usage();
  } else {
    return usage();
  }
  const char* colour = argv[argc - 1];
  if (strlen(colour) != 6 || strspn(colour, "0123456789abcdefABCDEF") != 6) return usage();
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "test-window: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  if (desktop) {
    width = (unsigned)DisplayWidth(display, screen);
    height = (unsigned)DisplayHeight(display, screen);
  }
  if (panel) width = (unsigned)DisplayWidth(display, screen);
  /* A TrueColor screen of 24 bits: the pixel is the colour itself. */
  XSetWindowAttributes attributes;
  attributes.background_pixel = strtoul(colour, NULL, 16);
  attributes.event_mask = StructureNotifyMask | ButtonPressMask;
  const Window window = XCreateWindow(display, RootWindow(display, screen), x, y, width, height, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XStoreName(display, window, desktop ? "wallpaper" : panel ? "panel" : "test-window");
  XClassHint klass = {"test-window", "test-window"};
  XSetClassHint(display, window, &klass);

  if (panel) {
    set_type_on_every_workspace(display, window, "_NET_WM_WINDOW_TYPE_DOCK");
    /* The rows it reserves at the top (left, right, top, bottom), over the screen's whole width. */
    const long strut[12] = {0, 0, (long)height, 0, 0, 0, 0, 0, 0, (long)width - 1, 0, 0};
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, (const unsigned char*)strut, 12);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char*)strut, 4);
    /* Frame extents of its own (none), as a panel that draws its edges itself: mutter then adds no
     * shadow, which would fall over what lies just below the panel. */
    const long extents[4] = {0, 0, 0, 0};
    XChangeProperty(display, window, XInternAtom(display, "_GTK_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                    PropModeReplace, (const unsigned char*)extents, 4);
  } else if (desktop) {
    set_type_on_every_workspace(display, window, "_NET_WM_WINDOW_TYPE_DESKTOP");
  } else {
    /* Where it is told, as a program that places its window itself asks (window managers honour
     * a position the user gave). */
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | USSize;
    hints->x = x, hints->y = y, hints->width = (int)width, hints->height = (int)height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
    /* No frame, so that all it shows is its colour: the Motif hints' decorations (flag 2) none. */
    const long motif[5] = {2, 0, 0, 0, 0};
    const Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, window, motifHints, motifHints, 32, PropModeReplace, (const unsigned char*)motif, 5);
  }

  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) {
      printf("0x%lx\n", window);
      fflush(stdout);
    }
  }
}
