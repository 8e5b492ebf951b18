#pragma once
// A tree of menu items (forms/MenuItem.h) as a GTK popup menu: captions, check marks (radio items
// drawn as such), separators, submenus and what is enabled, as the items are when it is built. An
// item chosen has its Click run once the menu has closed (from the main loop, as a click's handler
// may open a dialog or end the program), inside the owner's catch boundary.
#include <gtk/gtk.h>

#include <functional>

#include "forms/MenuItem.h"

class TGtkMenu {
 public:
  // `run` runs a chosen item's Click where its errors are shown.
  explicit TGtkMenu(std::function<void(const std::function<void()>& click)> run) : FRun(std::move(run)) {}
  ~TGtkMenu();
  TGtkMenu(const TGtkMenu&) = delete;
  TGtkMenu& operator=(const TGtkMenu&) = delete;

  // Opens the menu of the items under `root` at the pointer of the press, for the widget.
  void Popup(const TMenuItem& root, GtkWidget* widget, GdkEventButton* press);

 private:
  GtkWidget* Build(const TMenuItem& parent);

  std::function<void(const std::function<void()>& click)> FRun;
  GtkWidget* FMenu = nullptr;
  TMenuItem* FChosen = nullptr;  // the item chosen, until its Click runs
  guint FIdle = 0;
};
