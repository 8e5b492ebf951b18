#pragma once
// Menu items: the tree of a menu, its captions, check marks and radio groups, and what choosing an
// item does. Portable: each platform's popup menu shows the tree and hands the chosen item back.
#include <cstdint>
#include <string>
#include <vector>

#include "forms/Components.h"

// One entry of a menu: a command, a separator (Caption "-") or, when it holds items, a submenu.
// Items are owned by their form like any component; the tree only refers to them.
class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string value) { FCaption = std::move(value); }
  bool IsLine() const { return FCaption == "-"; }

  // Checking a radio item unchecks the other radio items of the same parent with the same
  // GroupIndex. Setting the check mark never runs OnClick.
  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool value) { FAutoCheck = value; }
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool value);
  uint8_t GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(uint8_t value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent handler) { FOnClick = std::move(handler); }

  int Count() const { return int(FItems.size()); }
  TMenuItem* Items(int index) const { return FItems.at(size_t(index)); }
  TMenuItem* Parent() const { return FParent; }
  int IndexOf(const TMenuItem* item) const;
  // Appends an item, taking it from its previous parent.
  void Add(TMenuItem* item);
  void Remove(TMenuItem* item);

  // What choosing the item does: an AutoCheck item's check mark is inverted (a radio item that
  // becomes checked unchecks its group; a checked radio item stays checked), then OnClick runs
  // with the item as sender. Errors go to the caller.
  void Click();

  void ReadProperty(const TFormProperty& property, TReader& reader) override;
  void ReadChild(TComponent* child) override;

 private:
  void TurnSiblingsOff();

  std::string FCaption;
  bool FChecked = false;
  bool FAutoCheck = false;
  bool FRadioItem = false;
  uint8_t FGroupIndex = 0;
  bool FEnabled = true;
  bool FVisible = true;
  TNotifyEvent FOnClick;
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
};
