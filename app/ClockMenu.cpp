/*
 * Fills a menu from an already parsed form: Read walks PopupMenu1's children through a reader, and
 * FindMethod answers the handler names bound there.
 */
#include "app/ClockMenu.h"

#include <string>

void TClockMenu::Read(const TFormObject& form, TMethodLookup lookup) {
  const TFormObject* popup = FindFormObject(form, "PopupMenu1");
  if (popup == nullptr) throw EReadError("The form stream has no PopupMenu1");
  // Kept before ReadRoot, because FindMethod has no handlers to give until it is set.
  FLookup = std::move(lookup);
  TReader::RegisterClass<TMenuItem>("TMenuItem");
  TReader reader(*this);
  reader.ReadRoot({"TClockMenu", "PopupMenu1", {}, popup->Children});
  for (const TFormObject& item : popup->Children)
    if (auto menuItem = dynamic_cast<TMenuItem*>(FindComponent(item.Name))) FItems.Add(menuItem);
}

const std::any* TClockMenu::FindMethod(std::string_view name) const { return FLookup ? FLookup(name) : nullptr; }
