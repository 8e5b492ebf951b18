/*
 * Keeps the open clocks in a map by number, passes the session's news on to each of them and runs
 * the one-shot timeout behind their shared ticks. The clock set calls back through the two ports,
 * to open or discard a clock and to start or stop the tick timer. A discarded clock moves from the
 * map to a second list that an idle callback empties, so it is not destroyed inside a call that
 * may have come from itself.
 */
#include "app/gtk/GtkClocks.h"

#include <utility>

#include "settings/AutostartFile.h"

TGtkClocks::TGtkClocks(std::span<const uint8_t> formStream, std::string settingsPath, std::string autostartPath,
                       std::string programPath, TDisplayScale scale, TGtkClock::TSurfaceKind surface)
    : FFormStream(formStream),
      FSettingsPath(std::move(settingsPath)),
      FAutostartPath(std::move(autostartPath)),
      FProgramPath(std::move(programPath)),
      FScale(scale),
      FSurface(surface),
      FStore(FSettingsPath),
      FSessionWatch(gdk_display_get_default()) {
  FSessionWatch.OnTimeChanged = [this] { ForEach([](TGtkClock& clock) { clock.TimeChanged(); }); };
  FSessionWatch.OnConcealed = [this](TConcealment reason, bool on) {
    ForEach([&](TGtkClock& clock) { clock.SetConcealed(reason, on); });
  };
}

TGtkClocks::~TGtkClocks() {
  // The idle callback holds a bare `this`, so it must not outlive the object.
  if (FDiscardIdle != 0) g_source_remove(FDiscardIdle);
  // The clocks go first, as they leave the ticker on their way.
  FDiscarded.clear();
  FClocks.clear();
  // Last, so that a timeout started while the clocks were leaving is removed too.
  StopTickTimer();
}

TClockController& TGtkClocks::OpenClock(int number) {
  auto clock =
      std::make_unique<TGtkClock>(FFormStream, TSettingsFile(FSettingsPath, ClockStoreName(number)),
                                  TAutostartFile(FAutostartPath), FProgramPath, FScale, FSurface, FSet, number);
  TGtkClock& opened = *clock;
  // Stored before Start, so that ShowError finds clock 1 should it be called meanwhile; `opened`
  // stays good, as only the pointer moves.
  FClocks[number] = std::move(clock);
  opened.Start();
  return opened.Controller();
}

void TGtkClocks::DiscardClock(TClockController& controller) {
  for (auto found = FClocks.begin(); found != FClocks.end(); ++found) {
    if (&found->second->Controller() != &controller) continue;
    found->second->Hide();
    FDiscarded.push_back(std::move(found->second));
    // The erase invalidates `found`, so the loop must end here.
    FClocks.erase(found);
    break;
  }
  // One idle serves several discards: a second one before it runs only adds to the list.
  if (FDiscardIdle == 0)
    FDiscardIdle = g_idle_add(
        [](gpointer data) -> gboolean {
          auto self = static_cast<TGtkClocks*>(data);
          self->FDiscardIdle = 0;
          self->FDiscarded.clear();
          return G_SOURCE_REMOVE;
        },
        this);
}

void TGtkClocks::ShowError(const std::string& message) {
  if (auto first = FClocks.find(1); first != FClocks.end())
    first->second->ShowError(message);
  else
    TGtkClock::ShowFatalError(message);
}

void TGtkClocks::Stop() {
  ForEach([](TGtkClock& clock) { clock.Stop(); });
}

void TGtkClocks::BringIntoView() {
  ForEach([](TGtkClock& clock) { clock.BringIntoView(); });
}

void TGtkClocks::SetDisplayScale(TDisplayScale scale) {
  // Kept for clocks opened later.
  FScale = scale;
  ForEach([&](TGtkClock& clock) { clock.SetDisplayScale(scale); });
}

void TGtkClocks::StartTickTimer(unsigned milliseconds) {
  StopTickTimer();
  FTickSource = g_timeout_add(
      milliseconds,
      [](gpointer data) -> gboolean {
        auto self = static_cast<TGtkClocks*>(data);
        // Cleared before Fired, which may start the next timeout: clearing it afterwards would
        // lose the new source's id.
        self->FTickSource = 0;
        self->FSet.Ticker().Fired();
        return G_SOURCE_REMOVE;
      },
      this);
}

void TGtkClocks::StopTickTimer() {
  if (FTickSource != 0) g_source_remove(FTickSource);
  FTickSource = 0;
}
