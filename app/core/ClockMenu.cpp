/*
 * Builds the clock's menu from two sources: the form's PopupMenu1 tree, read through the stream
 * reader, and the zone table, whose entries become radio items grouped by region.
 */
#include "app/core/ClockMenu.h"

#include <string>

#include "app/zones/ZoneTable.h"

void TClockMenu::Read(const TFormObject& form, TMethodLookup lookup) {
  const TFormObject* popup = FindFormObject(form, "PopupMenu1");
  if (popup == nullptr) throw EReadError("The form stream has no PopupMenu1");
  // Set before ReadRoot, as the names the stream binds are resolved through FindMethod, which
  // answers nullptr while FLookup is empty.
  FLookup = std::move(lookup);
  TReader::RegisterClass<TMenuItem>("TMenuItem");
  TReader reader(*this);
  reader.ReadRoot({"TClockMenu", "PopupMenu1", {}, popup->Children});
  for (const TFormObject& item : popup->Children)
    if (auto menuItem = dynamic_cast<TMenuItem*>(FindComponent(item.Name))) FItems.Add(menuItem);
}

const std::any* TClockMenu::FindMethod(std::string_view name) const { return FLookup ? FLookup(name) : nullptr; }

void AddZoneItems(TComponent& owner, TMenuItem& zones,
                  const std::function<void(TMenuItem& item, const char* iana)>& bind) {
  const auto addItem = [&owner](TMenuItem& parent, std::string caption) {
    auto* item = new TMenuItem(&owner);
    item->SetCaption(std::move(caption));
    parent.Add(item);
    return item;
  };
  TMenuItem* region = nullptr;
  for (const TZoneEntry& zone : ZoneTable()) {
    TMenuItem* parent = &zones;
    if (const std::string_view name = ZoneRegion(zone.Iana); !name.empty()) {
      // Only the latest submenu is remembered, so the table must keep a region's zones together:
      // Europe, Asia, Europe would give two Europe submenus.
      if (!region || region->Caption() != name) region = addItem(zones, std::string(name));
      parent = region;
    }
    TMenuItem* item = addItem(*parent, ZoneCity(zone.Iana));
    item->SetRadioItem(true);
    bind(*item, zone.Iana);
  }
}
