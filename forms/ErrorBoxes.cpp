/*
 * FOpen is both the text on show and the mark that a box is open.
 */
#include "forms/ErrorBoxes.h"

#include <algorithm>
#include <utility>

std::optional<std::string> TErrorBoxes::Post(std::string text) {
  if (!FOpen) {
    FOpen = text;
    return text;
  }
  if (text != *FOpen && std::find(FWaiting.begin(), FWaiting.end(), text) == FWaiting.end())
    FWaiting.push_back(std::move(text));
  return std::nullopt;
}

std::optional<std::string> TErrorBoxes::Closed() {
  // Cleared first, so that with nothing waiting the next Post shows at once.
  FOpen.reset();
  if (FWaiting.empty()) return std::nullopt;
  FOpen = std::move(FWaiting.front());
  FWaiting.pop_front();
  return FOpen;
}
