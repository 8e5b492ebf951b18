/*
 * Reads a timer's values and the window's place out of a parsed form, property by property,
 * leaving the default wherever the form stores none.
 */
#include "app/core/FormValues.h"

#include <algorithm>
#include <string>

TTimerValues FormTimer(const TFormObject& form, std::string_view name) {
  TTimerValues values;
  const TFormObject* timer = FindFormObject(form, name);
  if (timer == nullptr) throw EReadError("The form stream has no " + std::string(name));
  // A negative interval becomes 0, as the cast to unsigned would turn -1 into a huge wait.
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
