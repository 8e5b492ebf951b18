/*
 * Keeps the list of open clocks in step with the numbered values in the store. The start opens
 * clock 1 and then the stored numbers until the limit is reached. A new clock is stored before it
 * opens, and a removed one leaves the store first, then the list, then the screen. The list holds
 * plain pointers to controllers that the platform makes and discards.
 */
#include "app/core/ClockSet.h"

#include <algorithm>
#include <exception>

#include "app/core/ClockController.h"
#include "base/SettingMessages.h"

void TClockSet::Start() {
  Open(1);
  std::vector<int> stored;
  try {
    stored = FStore.StoredClocks();
  } catch (const std::exception& error) {
    // A store whose clocks cannot be listed leaves the first clock alone.
    FPlatform.ShowError(error.what());
  }
  for (const int number : stored) {
    if (!CanAddClock()) break;
    try {
      Open(number);
    } catch (const std::exception& error) {
      FPlatform.ShowError(error.what());
    }
  }
}

void TClockSet::Open(int number) {
  // When this raises, the list is not touched, so it gains no entry without a controller.
  TClockController& controller = FPlatform.OpenClock(number);
  FClocks.push_back({number, &controller});
}

std::vector<TClockController*> TClockSet::Clocks() const {
  // A copy is sorted, as FClocks keeps the order opened: with 1 and 3 open, a new clock 2 comes
  // last there.
  std::vector<TClock> byNumber = FClocks;
  std::sort(byNumber.begin(), byNumber.end(), [](const TClock& a, const TClock& b) { return a.Number < b.Number; });
  std::vector<TClockController*> clocks;
  for (const TClock& clock : byNumber) clocks.push_back(clock.Controller);
  return clocks;
}

int TClockSet::FreeNumber() const {
  const std::vector<int> stored = FStore.StoredClocks();
  for (int number = 2;; ++number) {
    const bool open =
        std::any_of(FClocks.begin(), FClocks.end(), [&](const TClock& clock) { return clock.Number == number; });
    // With 1, 2 and 4 in use the result is 3.
    if (!open && std::find(stored.begin(), stored.end(), number) == stored.end()) return number;
  }
}

// The new clock's values are stored first, and the clock opens with them as a stored one does at
// the start: a "Close" right after it keeps it.
void TClockSet::AddClockBeside(const TClockController& from) {
  if (!CanAddClock()) return;
  std::vector<TRect> taken;
  for (const TClock& clock : FClocks) taken.push_back(clock.Controller->Bounds());
  const int number = FreeNumber();
  TClockController::StoreOptions(*FStore.Settings(number), from.NewClockOptions(taken));
  Open(number);
}

void TClockSet::RemoveClock(int number) {
  const auto found =
      std::find_if(FClocks.begin(), FClocks.end(), [&](const TClock& clock) { return clock.Number == number; });
  if (number == 1 || found == FClocks.end()) return;
  if (!FStore.Forget(number)) throw Exception(SetDataFailedMessage(ClockStoreName(number)));
  // Taken before the erase, which makes `found` invalid.
  TClockController& controller = *found->Controller;
  FClocks.erase(found);
  controller.Removed();
  FPlatform.DiscardClock(controller);
}
