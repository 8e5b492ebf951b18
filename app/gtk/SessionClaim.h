#pragma once
// One clock per user session: the first start claims the session's clock; a second start finds the
// claim, asks the running clock into view, and ends.
//
// On X11 the claim is the display's selection "LUMIDAL_CLOCK" (as window managers and compositors
// own theirs), and the request a client message to its owner. On a Wayland display, which has no
// selections of that kind, it is a socket of the display's name in the user's runtime folder
// (XDG_RUNTIME_DIR, which only the user may enter), and the request a connection to it.
#include <gtk/gtk.h>

#include <functional>
#include <string>

class TSessionClaim {
 public:
  virtual ~TSessionClaim() = default;
  // True when this start holds the claim; false when another clock runs.
  bool First() const { return FFirst; }
  // Asks the running clock into view (after First() gave false).
  virtual void ShowRunningClock() const = 0;
  // What the running clock does when another start asks it into view.
  std::function<void()> OnShowRequest;

 protected:
  void ShowRequested() {
    if (OnShowRequest) OnShowRequest();
  }
  bool FFirst = false;
};

class TX11Claim final : public TSessionClaim {
 public:
  // Claims the display's clock selection for a window of its own, never shown, so that the claim
  // comes before any clock shows and stays while clocks come and go; the server is grabbed between
  // the look and the claim, so that of two starts at the same moment one wins.
  TX11Claim();
  ~TX11Claim() override;
  TX11Claim(const TX11Claim&) = delete;
  TX11Claim& operator=(const TX11Claim&) = delete;

  void ShowRunningClock() const override;

 private:
  static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent* event, gpointer data);

  GtkWidget* FWidget;
  GdkWindow* FWindow;
  unsigned long FOwner = 0;  // the X window of the running clock, when another one runs
};

class TSocketClaim final : public TSessionClaim {
 public:
  // Claims the socket of the Wayland display (WAYLAND_DISPLAY) in the user's runtime folder. A
  // socket that no clock answers (one that ended without removing it) is taken over; of two
  // starts at the same moment, the one that binds it first wins.
  TSocketClaim();
  ~TSocketClaim() override;
  TSocketClaim(const TSocketClaim&) = delete;
  TSocketClaim& operator=(const TSocketClaim&) = delete;

  void ShowRunningClock() const override;

 private:
  // A connection to the socket, when a clock answers there.
  GSocketConnection* Connect() const;

  std::string FPath;
  GSocketService* FService = nullptr;
};
