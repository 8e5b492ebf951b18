#pragma once
// Popup menus and their items.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/Components.h"
#include "forms/WndProc.h"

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

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

  // The menu's top level.
  TMenuItem* Items() const { return FItems.get(); }

  // Shows the menu with its top left corner at the screen point (x, y) and returns when it has
  // closed. The menu is built from the items as they are now. When an item was chosen, its Click
  // runs after the menu has closed, inside the catch boundary. Timer ticks go on meanwhile.
  void Popup(int x, int y);

  void ReadChild(TComponent* child) override;

 private:
  std::unique_ptr<TMenuItem> FItems;
  std::unique_ptr<TUtilWindow> FWindow;
};
