#pragma once
// The clock window's menu for a shell without the form framework (the native clock, the
// controller's tests): the items of PopupMenu1 read into a component of their own.
#include <any>
#include <functional>
#include <string_view>

#include "forms/Components.h"
#include "forms/FormStream.h"
#include "forms/MenuItem.h"

class TClockMenu : public TComponent {
 public:
  using TMethodLookup = std::function<const std::any*(std::string_view name)>;

  TClockMenu() : TComponent(nullptr) {}
  // Reads PopupMenu1's items from the form; each item's OnClick is the handler that `lookup` gives
  // for the name the stream binds. A form without the menu raises EReadError.
  void Read(const TFormObject& form, TMethodLookup lookup);

  const TMenuItem& Items() const { return FItems; }

  const std::any* FindMethod(std::string_view name) const override;

 private:
  TMenuItem FItems{nullptr};
  TMethodLookup FLookup;
};

// Adds the zone table's items under `zones`, as the Time Zone menu lists them: a submenu per region
// in the table's order, each listing its zones by city, and a zone of no region (UTC) as an item of
// its own, all radio items. `owner` owns them, as a form owns its items; `bind` gets each zone's item
// with its IANA name.
void AddZoneItems(TComponent& owner, TMenuItem& zones,
                  const std::function<void(TMenuItem& item, const char* iana)>& bind);
