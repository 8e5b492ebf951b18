#pragma once
// What the program asks of X11 itself.
//
// One clock per user session: the clock of an X display owns the selection "LUMIDAL_CLOCK" of
// that display (as window managers and compositors own theirs). A second start finds the owner,
// asks it into view with a client message, and ends.
#include <gtk/gtk.h>

#include <functional>

class TSessionClaim {
 public:
  // Claims the display's clock selection for the realized window; the server is grabbed between
  // the look and the claim, so that of two starts at the same moment one wins.
  explicit TSessionClaim(GtkWidget* window);
  ~TSessionClaim();
  TSessionClaim(const TSessionClaim&) = delete;
  TSessionClaim& operator=(const TSessionClaim&) = delete;

  // True when this start holds the claim; false when another clock runs.
  bool First() const { return FFirst; }
  // Asks the running clock into view (after First() gave false).
  void ShowRunningClock() const;
  // What the running clock does when another start asks it into view.
  std::function<void()> OnShowRequest;

 private:
  static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent* event, gpointer data);

  GdkWindow* FWindow;
  unsigned long FOwner = 0;  // the X window of the running clock, when another one runs
  bool FFirst = false;
};

// Has GTK draw every window of the display at scale 1, whatever the desktop's scale.
void KeepWindowScaleAtOne(GdkDisplay* display);
