/*
 * Settles which start of the program holds the session's claim, and carries a later start's
 * request to the holder. Each constructor sets FFirst, and the holder then listens, through a GDK
 * event filter on X11 or a socket service on Wayland. Both are served by the main loop, so
 * OnShowRequest has to be set before it runs, or a request passes without effect.
 */
#include "app/gtk/SessionClaim.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gio/gunixsocketaddress.h>
#include <unistd.h>

namespace {

constexpr char kSelection[] = "LUMIDAL_CLOCK";
constexpr char kShowMessage[] = "LUMIDAL_SHOW_CLOCK";

}  // namespace

TX11Claim::TX11Claim() : FWidget(gtk_invisible_new()) {
  gtk_widget_realize(FWidget);
  FWindow = gtk_widget_get_window(FWidget);
  Display* display = GDK_WINDOW_XDISPLAY(FWindow);
  const Atom selection = XInternAtom(display, kSelection, False);
  XGrabServer(display);
  FOwner = XGetSelectionOwner(display, selection);
  if (FOwner == None) XSetSelectionOwner(display, selection, GDK_WINDOW_XID(FWindow), CurrentTime);
  XUngrabServer(display);
  // The claim and the ungrab wait in Xlib's buffer until flushed; other clients would stand still
  // for as long as the grab lasted.
  XFlush(display);
  FFirst = FOwner == None;
  if (FFirst) gdk_window_add_filter(FWindow, Filter, this);
}

TX11Claim::~TX11Claim() {
  if (FFirst) gdk_window_remove_filter(FWindow, Filter, this);
  // The selection goes with its window: once this is destroyed, the next start finds no owner.
  gtk_widget_destroy(FWidget);
}

void TX11Claim::ShowRunningClock() const {
  Display* display = GDK_WINDOW_XDISPLAY(FWindow);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = FOwner;
  message.xclient.message_type = XInternAtom(display, kShowMessage, False);
  message.xclient.format = 32;
  // The owner may have ended since it was looked up, and an X error for its missing window would
  // by default end this program.
  gdk_x11_display_error_trap_push(gdk_window_get_display(FWindow));
  // With an empty event mask the server delivers the message to the client that created the
  // window.
  XSendEvent(display, FOwner, False, NoEventMask, &message);
  // Waits for the server's answer, so that an error arrives while the trap is still in place.
  XSync(display, False);
  gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(FWindow));
}

GdkFilterReturn TX11Claim::Filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto claim = static_cast<TX11Claim*>(data);
  const XEvent* event = static_cast<const XEvent*>(xevent);
  // True looks the atom up without making it; a sender has already made it. Other events go on to
  // GDK.
  if (event->type != ClientMessage ||
      event->xclient.message_type != XInternAtom(event->xclient.display, kShowMessage, True))
    return GDK_FILTER_CONTINUE;
  claim->ShowRequested();
  return GDK_FILTER_REMOVE;
}

// --- The socket of a Wayland display -------------------------------------------------------------

namespace {

// $XDG_RUNTIME_DIR/lumidal-<display>.socket; a display named by a path is named by its last part.
std::string SocketPath() {
  // Unset or empty counts as "wayland-0". With "/tmp/wayland-1" the file is
  // "lumidal-wayland-1.socket".
  const char* display = g_getenv("WAYLAND_DISPLAY");
  gchar* name = g_path_get_basename(display != nullptr && *display != 0 ? display : "wayland-0");
  gchar* file = g_strdup_printf("lumidal-%s.socket", name);
  gchar* path = g_build_filename(g_get_user_runtime_dir(), file, nullptr);
  std::string result = path;
  g_free(path);
  g_free(file);
  g_free(name);
  return result;
}

}  // namespace

TSocketClaim::TSocketClaim() : FPath(SocketPath()) {
  // The bind can fail because another start bound the path first; the second pass then connects to
  // that one and gives way.
  for (int attempt = 0; attempt < 2 && !FFirst; ++attempt) {
    // This probe is a connection like any other, so a running clock already takes it as a request
    // to show.
    if (GSocketConnection* running = Connect()) {
      g_object_unref(running);
      return;
    }
    // No clock answers: a socket left behind is removed, and the claim made.
    unlink(FPath.c_str());
    GSocketAddress* address = g_unix_socket_address_new(FPath.c_str());
    GSocketService* service = g_socket_service_new();
    if (g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                      G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr)) {
      FService = service;
      FFirst = true;
    } else {
      g_object_unref(service);
    }
    g_object_unref(address);
  }
  if (!FFirst) return;
  // A connection is the request; nothing is read from it.
  g_signal_connect(FService, "incoming",
                   G_CALLBACK(+[](GSocketService*, GSocketConnection*, GObject*, gpointer self) -> gboolean {
                     static_cast<TSocketClaim*>(self)->ShowRequested();
                     return FALSE;
                   }),
                   this);
  g_socket_service_start(FService);
}

TSocketClaim::~TSocketClaim() {
  // A start without the claim leaves the running clock's socket file alone.
  if (FService == nullptr) return;
  g_socket_service_stop(FService);
  g_socket_listener_close(G_SOCKET_LISTENER(FService));
  g_object_unref(FService);
  // Closing the listener does not remove the file.
  unlink(FPath.c_str());
}

// Returns a reference the caller must release, or null when the file is missing or nobody listens
// on it.
GSocketConnection* TSocketClaim::Connect() const {
  GSocketClient* client = g_socket_client_new();
  GSocketAddress* address = g_unix_socket_address_new(FPath.c_str());
  GSocketConnection* connection = g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, nullptr);
  g_object_unref(address);
  g_object_unref(client);
  return connection;
}

void TSocketClaim::ShowRunningClock() const {
  if (GSocketConnection* running = Connect()) {
    g_io_stream_close(G_IO_STREAM(running), nullptr, nullptr);
    g_object_unref(running);
  }
}
