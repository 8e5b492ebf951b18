#include "app/ClockRules.h"

#include <string>

namespace {

// How long after a second begins its tick is due. A timer fires no earlier than asked and up to
// one period of the system's clock (about 16 ms on Windows) later, so each frame comes within
// about 31 ms.
constexpr int kTickMargin = 15;

const TOptionRow& FirstChecked(const TComponent& root, std::span<const TOptionRow> scanned,
                               const TOptionRow& otherwise) {
  for (const TOptionRow& row : scanned)
    if (RowItem(root, row).Checked()) return row;
  return otherwise;
}

}  // namespace

const TOptionRow& StoredRow(std::span<const TOptionRow, 5> rows, std::optional<int32_t> code, int absent,
                            int otherwise) {
  if (!code) return rows[size_t(absent)];
  return *code >= 1 && *code <= 4 ? rows[size_t(*code)] : rows[size_t(otherwise)];
}

TMenuItem& RowItem(const TComponent& root, const TOptionRow& row) {
  if (auto item = dynamic_cast<TMenuItem*>(root.FindComponent(row.Item))) return *item;
  throw EReadError(std::string("The form has no menu item ") + row.Item);
}

const TOptionRow& CheckedHandColor(const TComponent& root) {
  return FirstChecked(root, std::span(kHandColors).subspan(1), kHandColors[0]);
}

const TOptionRow& CheckedTransparency(const TComponent& root) {
  return FirstChecked(root, std::span(kTransparencies).first(4), kTransparencies[4]);
}

unsigned NextTickInterval(int millisecond) { return unsigned(1000 - millisecond + kTickMargin); }

unsigned NextMinuteInterval(int second, int millisecond) {
  return unsigned((59 - second) * 1000 + NextTickInterval(millisecond));
}

const TOptionRow* SizeOfCode(int32_t code) {
  for (const TOptionRow& row : kSizes)
    if (row.Code == code) return &row;
  return nullptr;
}

const TOptionRow& CheckedSize(const TComponent& root) {
  for (const TOptionRow& row : kSizes)
    if (RowItem(root, row).Checked()) return row;
  return kSizes[1];
}

bool OutOfReach(const TRect& window, std::span<const TRect> monitors) {
  for (const TRect& m : monitors)
    if (window.Left < m.Right && m.Left < window.Right && window.Top < m.Bottom && m.Top < window.Bottom) return false;
  return true;
}

TPoint TopRightPlace(const TRect& primaryMonitor, TSize window) {
  return {primaryMonitor.Right - window.Width, primaryMonitor.Top};
}
