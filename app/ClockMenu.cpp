#include "app/ClockMenu.h"

#include <algorithm>
#include <string>

void TClockMenu::Read(const TFormObject& form, TMethodLookup lookup) {
  const TFormObject* popup = FindFormObject(form, "PopupMenu1");
  if (popup == nullptr) throw EReadError("The form stream has no PopupMenu1");
  FLookup = std::move(lookup);
  TReader::RegisterClass<TMenuItem>("TMenuItem");
  TReader reader(*this);
  reader.ReadRoot({"TClockMenu", "PopupMenu1", {}, popup->Children});
  for (const TFormObject& item : popup->Children)
    if (auto menuItem = dynamic_cast<TMenuItem*>(FindComponent(item.Name))) FItems.Add(menuItem);
}

const std::any* TClockMenu::FindMethod(std::string_view name) const { return FLookup ? FLookup(name) : nullptr; }

TTimerValues FormTimer(const TFormObject& form, std::string_view name) {
  TTimerValues values;
  const TFormObject* timer = FindFormObject(form, name);
  if (timer == nullptr) throw EReadError("The form stream has no " + std::string(name));
  if (const TFormProperty* interval = FindFormProperty(timer->Properties, "Interval"))
    values.Interval = unsigned(std::max(IntValue(*interval), 0));
  if (const TFormProperty* enabled = FindFormProperty(timer->Properties, "Enabled"))
    values.Enabled = BoolValue(*enabled);
  return values;
}

TPoint FormPlace(const TFormObject& form) {
  TPoint place;
  if (const TFormProperty* left = FindFormProperty(form.Properties, "Left")) place.X = IntValue(*left);
  if (const TFormProperty* top = FindFormProperty(form.Properties, "Top")) place.Y = IntValue(*top);
  return place;
}
