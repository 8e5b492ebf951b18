#include "app/ClockRules.h"

#include <string>

namespace {

// How long after a second begins its tick is due. A timer fires no earlier than asked and up to
// one period of the system's clock (about 16 ms on Windows) later, so each frame comes within
// about 31 ms.
constexpr int kTickMargin = 15;

}  // namespace

TMenuItem& RowItem(TComponent& root, const TOptionRow& row) {
  if (auto item = dynamic_cast<TMenuItem*>(root.FindComponent(row.Item))) return *item;
  throw EReadError(std::string("The form has no menu item ") + row.Item);
}

unsigned NextTickInterval(int millisecond) { return unsigned(1000 - millisecond + kTickMargin); }

unsigned NextMinuteInterval(int second, int millisecond) {
  // At 58 s and 400 ms: 1 x 1000 for the whole second left, plus 1000 - 400 + 15, gives 1615 ms.
  return unsigned((59 - second) * 1000 + NextTickInterval(millisecond));
}

bool OutOfReach(const TRect& window, std::span<const TRect> monitors) {
  for (const TRect& m : monitors)
    if (window.Left < m.Right && m.Left < window.Right && window.Top < m.Bottom && m.Top < window.Bottom) return false;
  return true;
}

TPoint TopRightPlace(const TRect& primaryMonitor, TSize window) {
  return {primaryMonitor.Right - window.Width, primaryMonitor.Top};
}
