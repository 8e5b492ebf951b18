/* wallpaper-window: a desktop shell's wallpaper, as plasmashell or GNOME's desktop-icons extension
 * map it: one window of the screen's size and of the desktop's type
 * (_NET_WM_WINDOW_TYPE_DESKTOP), in one colour, on every workspace. It runs until it is killed.
 *
 *   wallpaper-window RRGGBB
 *
 * Once the window is mapped it prints its window id (0x...) on standard output, so that a test
 * knows it. Clicks on it go to it as they go to a desktop.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 2 || strlen(argv[1]) != 6 || strspn(argv[1], "0123456789abcdefABCDEF") != 6) {
    fprintf(stderr, "usage: wallpaper-window RRGGBB\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "wallpaper-window: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const unsigned long rgb = strtoul(argv[1], NULL, 16);
  /* A TrueColor screen of 24 bits: the pixel is the colour itself. */
  XSetWindowAttributes attributes;
  attributes.background_pixel = rgb;
  attributes.event_mask = StructureNotifyMask | ButtonPressMask;
  const Window window =
      XCreateWindow(display, RootWindow(display, screen), 0, 0, (unsigned)DisplayWidth(display, screen),
                    (unsigned)DisplayHeight(display, screen), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixel | CWEventMask, &attributes);
  XStoreName(display, window, "wallpaper");

  const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const Atom desktopType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace, (const unsigned char*)&desktopType, 1);
  const Atom desktop = XInternAtom(display, "_NET_WM_DESKTOP", False);
  const long all = 0xFFFFFFFF;
  XChangeProperty(display, window, desktop, XA_CARDINAL, 32, PropModeReplace, (const unsigned char*)&all, 1);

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
