/*
 * Settles which of several starts on one display runs the clock, and lets a later start call the
 * running one into view. On X11 the owner of a selection is the first, and client messages carry
 * the request and its answer; on Wayland a TRuntimeClaim's lock and socket do the same. Either
 * constructor does the whole claim, waiting for an answer if need be, and leaves the outcome in
 * FFirst. After that the main loop brings requests in, and both ways end in ShowRequested, which
 * runs OnShowRequest from an idle source.
 */
#include "app/gtk/SessionClaim.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr char kSelection[] = "LUMIDAL_CLOCK";
constexpr char kShowMessage[] = "LUMIDAL_SHOW_CLOCK";
constexpr char kShownMessage[] = "LUMIDAL_CLOCK_SHOWN";
// How often a clock takes its selection back before it leaves it to a client that keeps taking it.
constexpr int kMostRetakes = 20;

}  // namespace

TSessionClaim::~TSessionClaim() {
  // The pending idle holds a bare pointer to this claim.
  if (FShowIdle != 0) g_source_remove(FShowIdle);
}

void TSessionClaim::ShowRequested() {
  // Requests that come before the idle has run share one call of OnShowRequest.
  if (FShowIdle != 0) return;
  FShowIdle = g_idle_add(
      [](gpointer data) -> gboolean {
        auto claim = static_cast<TSessionClaim*>(data);
        // Cleared before the handler runs, so that a request arriving during it queues a new idle
        // and the destructor does not remove a finished source.
        claim->FShowIdle = 0;
        if (claim->OnShowRequest) claim->OnShowRequest();
        return G_SOURCE_REMOVE;
      },
      this);
}

// --- The selection of an X display ---------------------------------------------------------------

namespace {

// Whether the window is another clock's claim: its property of the selection's name holds the
// process id of its program.
bool IsClaimWindow(GdkDisplay* gdkDisplay, Window window) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The window is another client's and may vanish at any moment; untrapped, the X error would end
  // the program.
  gdk_x11_display_error_trap_push(gdkDisplay);
  const int status = XGetWindowProperty(display, window, XInternAtom(display, kSelection, False), 0, 1, False,
                                        XA_CARDINAL, &type, &format, &count, &after, &data);
  gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
  if (data) XFree(data);
  // A missing property also gives Success, but with type None, so the type and count decide.
  return status == Success && type == XA_CARDINAL && count == 1;
}

}  // namespace

TX11Claim::TX11Claim() : FWidget(gtk_invisible_new()) {
  gtk_widget_realize(FWidget);
  FWindow = gtk_widget_get_window(FWidget);
  Display* display = GDK_WINDOW_XDISPLAY(FWindow);
  const Window self = GDK_WINDOW_XID(FWindow);
  const Atom selection = XInternAtom(display, kSelection, False);
  // Xlib takes format 32 data as an array of long, whatever a long's size.
  const long pid = getpid();
  // Set before the selection is taken, so that a clock losing it to this window can recognise
  // another clock.
  XChangeProperty(display, self, selection, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  Window asked = None;
  for (;;) {
    // The grab makes reading the owner and replacing it one step: two starts cannot both find
    // None. If window 0x40 stays silent, the first pass asks it and the second, finding 0x40
    // again, takes over; a different owner by then is asked in its turn.
    XGrabServer(display);
    const Window owner = XGetSelectionOwner(display, selection);
    // Nobody owns it, or its owner was asked and never answered: it is this clock's.
    if (owner == None || owner == asked) XSetSelectionOwner(display, selection, self, CurrentTime);
    XUngrabServer(display);
    // Without the flush the ungrab could wait in Xlib's buffer and hold up every other client.
    XFlush(display);
    if (owner == None) break;
    if (owner == asked) {
      std::fprintf(stderr,
                   "lumidal: window 0x%lx of another X client holds the selection %s and does not answer; "
                   "this clock takes it over\n",
                   owner, kSelection);
      break;
    }
    if (AskOwner(owner)) return;
    asked = owner;
  }
  FFirst = true;
  gdk_window_add_filter(FWindow, Filter, this);
}

TX11Claim::~TX11Claim() {
  // Only a first claim installed the filter. Destroying the widget's window then gives up the
  // selection, if still owned.
  if (FFirst) gdk_window_remove_filter(FWindow, Filter, this);
  gtk_widget_destroy(FWidget);
}

bool TX11Claim::AskOwner(unsigned long owner) const {
  GdkDisplay* gdkDisplay = gdk_window_get_display(FWindow);
  Display* display = GDK_WINDOW_XDISPLAY(FWindow);
  const Window self = GDK_WINDOW_XID(FWindow);
  const Atom selection = XInternAtom(display, kSelection, False);
  const Atom shown = XInternAtom(display, kShownMessage, False);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = owner;
  message.xclient.message_type = XInternAtom(display, kShowMessage, False);
  message.xclient.format = 32;
  // Tells the owner which window to answer.
  message.xclient.data.l[0] = long(self);
  gdk_x11_display_error_trap_push(gdkDisplay);
  XSendEvent(display, owner, False, NoEventMask, &message);
  // Waits for the server, so that an error from a vanished owner arrives while the trap is still
  // set.
  XSync(display, False);
  gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
  // The answer is a client message to this start's window; the wait ends early when the owner
  // gives the selection up (a clock that ended).
  const gint64 deadline = g_get_monotonic_time() + gint64(kAnswerMilliseconds) * 1000;
  while (g_get_monotonic_time() < deadline) {
    XEvent event;
    while (XCheckTypedWindowEvent(display, self, ClientMessage, &event))
      if (event.xclient.message_type == shown) return true;
    if (XGetSelectionOwner(display, selection) != owner) return false;
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    // At most 50 ms, as the owner must be looked up again, and an answer that lookup already read
    // into Xlib's queue would not wake the poll.
    poll(&p, 1, 50);
  }
  return false;
}

void TX11Claim::Own() {
  Display* display = GDK_WINDOW_XDISPLAY(FWindow);
  XSetSelectionOwner(display, XInternAtom(display, kSelection, False), GDK_WINDOW_XID(FWindow), CurrentTime);
  XFlush(display);
}

GdkFilterReturn TX11Claim::Filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto claim = static_cast<TX11Claim*>(data);
  const XEvent* event = static_cast<const XEvent*>(xevent);
  Display* display = event->xany.display;
  if (event->type == ClientMessage && event->xclient.message_type == XInternAtom(display, kShowMessage, False)) {
    // The answer first, so that the start that asked ends while this clock comes into view.
    GdkDisplay* gdkDisplay = gdk_window_get_display(claim->FWindow);
    XEvent answer{};
    answer.xclient.type = ClientMessage;
    answer.xclient.window = Window(event->xclient.data.l[0]);
    answer.xclient.message_type = XInternAtom(display, kShownMessage, False);
    answer.xclient.format = 32;
    gdk_x11_display_error_trap_push(gdkDisplay);
    XSendEvent(display, answer.xclient.window, False, NoEventMask, &answer);
    XFlush(display);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    claim->ShowRequested();
    return GDK_FILTER_REMOVE;
  }
  if (event->type == SelectionClear && event->xselectionclear.selection == XInternAtom(display, kSelection, False)) {
    const Window owner = XGetSelectionOwner(display, event->xselectionclear.selection);
    // A selection given up again by now has owner None and is taken back like one lost to a
    // foreign client.
    if (owner != None && IsClaimWindow(gdk_window_get_display(claim->FWindow), owner)) {
      std::fprintf(stderr, "lumidal: another clock took the selection %s; this one runs on without it\n", kSelection);
    } else if (claim->FRetakes < kMostRetakes) {
      // Counted over the claim's whole life, not for each client.
      ++claim->FRetakes;
      std::fprintf(stderr, "lumidal: window 0x%lx took the selection %s; the clock takes it back\n", owner, kSelection);
      claim->Own();
    }
    return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

// --- The lock and the socket of a Wayland display ------------------------------------------------

namespace {

// $XDG_RUNTIME_DIR/lumidal-<display><suffix>; a display named by a path is named by its last part.
std::string RuntimePath(const char* suffix) {
  const char* display = g_getenv("WAYLAND_DISPLAY");
  // "/run/x/wayland-1" with ".lock" gives "lumidal-wayland-1.lock"; an unset or empty variable
  // counts as "wayland-0".
  gchar* name = g_path_get_basename(display != nullptr && *display != 0 ? display : "wayland-0");
  gchar* file = g_strdup_printf("lumidal-%s%s", name, suffix);
  gchar* path = g_build_filename(g_get_user_runtime_dir(), file, nullptr);
  std::string result = path;
  g_free(path);
  g_free(file);
  g_free(name);
  return result;
}

}  // namespace

TSocketClaim::TSocketClaim()
    : FClaim(std::make_unique<TRuntimeClaim>(
          RuntimePath(".lock"), RuntimePath(".socket"), RuntimePath(".held.socket"), kAnswerMilliseconds,
          [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); })) {
  FFirst = FClaim->First();
  // A first start may have no socket, when none could be bound or the lock's holder never
  // answered; it runs without hearing requests.
  if (!FFirst || FClaim->ListenFd() < 0) return;
  FSource = g_unix_fd_add(
      FClaim->ListenFd(), G_IO_IN,
      [](gint, GIOCondition, gpointer data) -> gboolean {
        auto claim = static_cast<TSocketClaim*>(data);
        // Empties the backlog, so several waiting starts are each answered but bring one show
        // request.
        bool asked = false;
        while (claim->FClaim->AnswerOne()) asked = true;
        if (asked) claim->ShowRequested();
        return G_SOURCE_CONTINUE;
      },
      this);
}

TSocketClaim::~TSocketClaim() {
  // Goes before FClaim, destroyed after this body, closes the descriptor being watched.
  if (FSource != 0) g_source_remove(FSource);
}
