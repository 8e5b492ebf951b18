#pragma once
// Popup menus on Win32; their items are TMenuItem (forms/MenuItem.h).
#include <memory>

#include "forms/Components.h"
#include "forms/MenuItem.h"
#include "forms/WndProc.h"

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
  // Runs just before the menu shows.
  TNotifyEvent OnPopup;

  void ReadChild(TComponent* child) override;

 private:
  std::unique_ptr<TMenuItem> FItems;
  std::unique_ptr<TUtilWindow> FWindow;
};
