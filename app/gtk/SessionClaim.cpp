#include "app/gtk/SessionClaim.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

constexpr char kSelection[] = "LUMIDAL_CLOCK";
constexpr char kShowMessage[] = "LUMIDAL_SHOW_CLOCK";

}  // namespace

TSessionClaim::TSessionClaim(GtkWidget* window) : FWindow(gtk_widget_get_window(window)) {
  Display* display = GDK_WINDOW_XDISPLAY(FWindow);
  const Atom selection = XInternAtom(display, kSelection, False);
  XGrabServer(display);
  FOwner = XGetSelectionOwner(display, selection);
  if (FOwner == None) XSetSelectionOwner(display, selection, GDK_WINDOW_XID(FWindow), CurrentTime);
  XUngrabServer(display);
  XFlush(display);
  FFirst = FOwner == None;
  if (FFirst) gdk_window_add_filter(FWindow, Filter, this);
}

TSessionClaim::~TSessionClaim() {
  if (FFirst) gdk_window_remove_filter(FWindow, Filter, this);
}

void TSessionClaim::ShowRunningClock() const {
  Display* display = GDK_WINDOW_XDISPLAY(FWindow);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = FOwner;
  message.xclient.message_type = XInternAtom(display, kShowMessage, False);
  message.xclient.format = 32;
  gdk_x11_display_error_trap_push(gdk_window_get_display(FWindow));
  XSendEvent(display, FOwner, False, NoEventMask, &message);
  XSync(display, False);
  gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(FWindow));
}

GdkFilterReturn TSessionClaim::Filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto claim = static_cast<TSessionClaim*>(data);
  const XEvent* event = static_cast<const XEvent*>(xevent);
  if (event->type != ClientMessage ||
      event->xclient.message_type != XInternAtom(event->xclient.display, kShowMessage, True))
    return GDK_FILTER_CONTINUE;
  if (claim->OnShowRequest) claim->OnShowRequest();
  return GDK_FILTER_REMOVE;
}

void KeepWindowScaleAtOne(GdkDisplay* display) { gdk_x11_display_set_window_scale(display, 1); }
