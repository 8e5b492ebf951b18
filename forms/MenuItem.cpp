/*
 * Keeps a menu's tree linked in both directions and settles the check marks of radio groups. Each
 * link is held twice, in the parent's list and in the child's FParent, and Add, Remove and the
 * destructor change both sides together. The setters for the check mark, the radio flag and the
 * group index all end in the same group rule.
 */
#include "forms/MenuItem.h"

#include <algorithm>

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// The items are not deleted with their parent; they only lose their link to it.
TMenuItem::~TMenuItem() {
  if (FParent) FParent->Remove(this);
  for (TMenuItem* item : FItems) item->FParent = nullptr;
}

void TMenuItem::SetChecked(bool value) {
  FChecked = value;
  if (FChecked && FRadioItem) TurnSiblingsOff();
}

void TMenuItem::SetRadioItem(bool value) {
  FRadioItem = value;
  if (FChecked && FRadioItem) TurnSiblingsOff();
}

void TMenuItem::SetGroupIndex(uint8_t value) {
  FGroupIndex = value;
  if (FChecked && FRadioItem) TurnSiblingsOff();
}

// Checking a radio item of group 1 clears its checked radio siblings of group 1 and leaves group 2
// alone. FChecked is written directly, so no setter runs for the siblings.
void TMenuItem::TurnSiblingsOff() {
  if (FParent == nullptr) return;
  for (TMenuItem* sibling : FParent->FItems)
    if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex) sibling->FChecked = false;
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto found = std::find(FItems.begin(), FItems.end(), item);
  return found == FItems.end() ? -1 : int(found - FItems.begin());
}

void TMenuItem::Add(TMenuItem* item) {
  // Adding an item to the parent it already has moves it to the end, without a duplicate.
  if (item->FParent) item->FParent->Remove(item);
  FItems.push_back(item);
  item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* item) {
  auto found = std::find(FItems.begin(), FItems.end(), item);
  if (found == FItems.end()) return;
  FItems.erase(found);
  item->FParent = nullptr;
}

void TMenuItem::Click() {
  // A radio item stays checked when chosen again: one item of its group is always the one in
  // effect, as with radio buttons.
  if (FAutoCheck && !(FRadioItem && FChecked)) SetChecked(!FChecked);
  if (FOnClick) FOnClick(this);
}

void TMenuItem::ReadProperty(const TFormProperty& p, TReader& reader) {
  if (p.Name == "Caption")
    SetCaption(StringValue(p));
  else if (p.Name == "Checked")
    SetChecked(BoolValue(p));
  else if (p.Name == "AutoCheck")
    SetAutoCheck(BoolValue(p));
  else if (p.Name == "RadioItem")
    SetRadioItem(BoolValue(p));
  else if (p.Name == "GroupIndex") {
    int32_t value = IntValue(p);
    // The range is checked before the cast, which would turn 256 into 0.
    if (value < 0 || value > 255) throw EReadError("Invalid value " + std::to_string(value) + " for GroupIndex");
    SetGroupIndex(uint8_t(value));
  } else if (p.Name == "Enabled")
    SetEnabled(BoolValue(p));
  else if (p.Name == "Visible")
    SetVisible(BoolValue(p));
  else if (p.Name == "OnClick")
    SetOnClick(reader.Method<TNotifyEvent>(p));
  else
    TComponent::ReadProperty(p, reader);
}

void TMenuItem::ReadChild(TComponent* child) {
  auto item = dynamic_cast<TMenuItem*>(child);
  if (item == nullptr) TComponent::ReadChild(child);
  Add(item);
}
