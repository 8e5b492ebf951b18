/*
 * Builds a fresh GTK menu from the item tree for each popup, and puts off the chosen item's Click
 * to an idle callback. The "activate" handler notes the item in FChosen and queues the idle, which
 * hands the Click to FRun. Widgets and FChosen hold bare pointers to the items, so the items must
 * outlive the menu and any Click still waiting.
 */
#include "app/gtk/GtkMenu.h"

#include <utility>

namespace {

constexpr char kItemKey[] = "lumidal-item";

}  // namespace

TGtkMenu::~TGtkMenu() {
  if (FIdle != 0) g_source_remove(FIdle);
  if (FMenu) gtk_widget_destroy(FMenu);
}

void TGtkMenu::Popup(const TMenuItem& root, GtkWidget* widget, GdkEventButton* press) {
  // Destroying the old menu runs its "destroy" handler, which clears FMenu, so this must come
  // before the new menu is stored.
  if (FMenu) gtk_widget_destroy(FMenu);
  FMenu = Build(root);
  // Attached, the menu goes with the widget; it is then forgotten here.
  g_signal_connect(FMenu, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer self) { static_cast<TGtkMenu*>(self)->FMenu = nullptr; }), this);
  gtk_menu_attach_to_widget(GTK_MENU(FMenu), widget, nullptr);
  gtk_widget_show_all(FMenu);
  gtk_menu_popup_at_pointer(GTK_MENU(FMenu), reinterpret_cast<GdkEvent*>(press));
}

GtkWidget* TGtkMenu::Build(const TMenuItem& parent) {
  GtkWidget* menu = gtk_menu_new();
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    // A hidden item is left out with everything under it.
    if (!item->Visible()) continue;
    GtkWidget* widget;
    if (item->IsLine()) {
      widget = gtk_separator_menu_item_new();
    } else if (item->Count() > 0) {
      widget = gtk_menu_item_new_with_label(item->Caption().c_str());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), Build(*item));
    } else if (item->AutoCheck() || item->RadioItem() || item->Checked()) {
      widget = gtk_check_menu_item_new_with_label(item->Caption().c_str());
      gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(widget), item->RadioItem());
      // Setting a check item active emits "activate", so the mark is set before the handler is
      // connected below; otherwise building the menu would count as choosing the item.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item->Checked());
    } else {
      widget = gtk_menu_item_new_with_label(item->Caption().c_str());
    }
    gtk_widget_set_sensitive(widget, item->Enabled());
    if (!item->IsLine() && item->Count() == 0) {
      g_object_set_data(G_OBJECT(widget), kItemKey, item);
      g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer data) {
                         auto self = static_cast<TGtkMenu*>(data);
                         self->FChosen = static_cast<TMenuItem*>(g_object_get_data(G_OBJECT(chosen), kItemKey));
                         // With an idle already waiting, only FChosen changes: of two choices
                         // before it runs, the later one is clicked, once.
                         if (self->FIdle != 0) return;
                         self->FIdle = g_idle_add(
                             [](gpointer data) -> gboolean {
                               auto self = static_cast<TGtkMenu*>(data);
                               // Both fields are cleared before the Click, which may run a main
                               // loop of its own for a dialog; an item chosen during that can then
                               // queue its own idle.
                               self->FIdle = 0;
                               if (TMenuItem* item = std::exchange(self->FChosen, nullptr))
                                 self->FRun([item] { item->Click(); });
                               return G_SOURCE_REMOVE;
                             },
                             self);
                       }),
                       this);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  return menu;
}
