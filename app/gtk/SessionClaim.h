#pragma once
// One clock per user session: the first start claims the session's clock; a second start finds the
// claim, asks the running clock into view, and ends once it answers. When nothing answers within
// kAnswerMilliseconds, the start says so on standard error and runs the clock: a claim held by
// something that is no running clock never keeps the clock from starting.
//
// On X11 the claim is the display's selection "LUMIDAL_CLOCK" (as window managers and compositors
// own theirs), the request a client message to its owner and the answer one back. On a Wayland
// display, which has no selections of that kind, it is a lock in the user's runtime folder
// (XDG_RUNTIME_DIR, which only the user may enter) and a socket of the display's name beside it
// (RuntimeClaim.h), the request a connection to it and the answer a line back.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "app/gtk/RuntimeClaim.h"

inline constexpr int kAnswerMilliseconds = 5000;

class TSessionClaim {
 public:
  virtual ~TSessionClaim();
  // True when this start holds the claim; false when another clock runs.
  bool First() const { return FFirst; }
  // What the running clock does when another start asks it into view. Requests that come together
  // (starts at the same moment) are answered at once and shown once, from the main loop.
  std::function<void()> OnShowRequest;

 protected:
  void ShowRequested();
  bool FFirst = false;

 private:
  guint FShowIdle = 0;
};

class TX11Claim final : public TSessionClaim {
 public:
  // Claims the display's clock selection for a window of its own, never shown, so that the claim
  // comes before any clock shows and stays while clocks come and go; the server is grabbed between
  // the look and the claim, so that of two starts at the same moment one wins. An owner that does
  // not answer is said, and the selection taken from it. A clock whose selection another client
  // takes takes it back, unless that client is another clock's claim.
  TX11Claim();
  ~TX11Claim() override;
  TX11Claim(const TX11Claim&) = delete;
  TX11Claim& operator=(const TX11Claim&) = delete;

 private:
  static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent* event, gpointer data);
  // Asks the owner into view; true once it answers within kAnswerMilliseconds.
  bool AskOwner(unsigned long owner) const;
  void Own();

  GtkWidget* FWidget;
  GdkWindow* FWindow;
  int FRetakes = 0;
};

class TSocketClaim final : public TSessionClaim {
 public:
  // Claims the Wayland display (WAYLAND_DISPLAY) through the lock and the socket of its name in
  // the user's runtime folder.
  TSocketClaim();
  ~TSocketClaim() override;
  TSocketClaim(const TSocketClaim&) = delete;
  TSocketClaim& operator=(const TSocketClaim&) = delete;

 private:
  std::unique_ptr<TRuntimeClaim> FClaim;
  guint FSource = 0;
};
