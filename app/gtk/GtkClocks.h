#pragma once
// Holds the native program's clocks (app/core/ClockSet.h): each a TGtkClock of its own number, with
// its values in its group of the one settings file ([Settings] for the first clock, [Clock<number>]
// for each further one, TSettingsFileClockStore), all ticking on one timer of the main loop. What
// the session tells goes to every clock.
#include <gtk/gtk.h>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/core/ClockSet.h"
#include "app/gtk/GtkClock.h"
#include "app/gtk/SessionWatch.h"
#include "settings/SettingsFile.h"

class TGtkClocks : private TClockPlatformPort, private TTickTimerPort {
 public:
  // Takes what TGtkClock takes, the settings and autostart files by their paths.
  TGtkClocks(std::span<const uint8_t> formStream, std::string settingsPath, std::string autostartPath,
             std::string programPath, TDisplayScale scale, TGtkClock::TSurfaceKind surface);
  ~TGtkClocks() override;
  TGtkClocks(const TGtkClocks&) = delete;
  TGtkClocks& operator=(const TGtkClocks&) = delete;

  // Opens and shows every clock, the first one first (TClockSet::Start). Raises when the first
  // cannot be made.
  void Start() { FSet.Start(); }
  // Has each clock store its place; called after the main loop.
  void Stop();
  // Brings every clock into view: another start of the program asked for them.
  void BringIntoView();
  // The display's scale has changed (the desktop's settings): every clock is drawn afresh at it.
  void SetDisplayScale(TDisplayScale scale);
  // The session's end (SIGTERM, SIGHUP, SIGINT): the main loop ends, as on "Close".
  void EndSession() { gtk_main_quit(); }

 private:
  // --- TClockPlatformPort
  TClockController& OpenClock(int number) override;
  // Hides the clock now and destroys it from the main loop once its own menu command has returned.
  void DiscardClock(TClockController& clock) override;
  // Shows the message in the first clock's error box, or in a fatal one while there is none.
  void ShowError(const std::string& message) override;

  // --- TTickTimerPort
  void StartTickTimer(unsigned milliseconds) override;
  void StopTickTimer() override;
  uint64_t SteadyMilliseconds() const override { return uint64_t(g_get_monotonic_time() / 1000); }

  template <class TAct>
  void ForEach(TAct act) {
    for (auto& [number, clock] : FClocks) act(*clock);
  }

  std::span<const uint8_t> FFormStream;
  std::string FSettingsPath, FAutostartPath, FProgramPath;
  TDisplayScale FScale;
  TGtkClock::TSurfaceKind FSurface;
  TSettingsFileClockStore FStore;
  TClockSet FSet{*this, FStore, *this};
  std::map<int, std::unique_ptr<TGtkClock>> FClocks;  // by number
  std::vector<std::unique_ptr<TGtkClock>> FDiscarded;
  guint FDiscardIdle = 0;
  guint FTickSource = 0;
  TSessionWatch FSessionWatch;
};
