// menu-probe: prints the clock's menu as the program builds it, for the end-to-end tests, which
// drive the menu by its rows: the items of the form stream's PopupMenu1 with the time zones added
// under "Time Zone" as the clock adds them.
//
//   menu-probe
//
// One JSON array on standard output: each item an object with "caption", "name" (the form's name of
// the item, "" for one the program adds), "enabled" (as the form has it; the program turns "New
// Clock" and "Remove Clock" on and off as its clocks come and go), "zone" (a zone's IANA name, or
// ""), "code" and "value" (for a row of a radio group of the options, its stored code and what it
// stands for: the whole-window alpha of a transparency, the colour of a hand colour as 0xAARRGGBB,
// the percentage of a size; else null) and "items" (a submenu's items, or []). A separator's
// caption is "-".
#include <any>
#include <cstdio>
#include <map>
#include <span>
#include <string>

#include "app/core/ClockController.h"
#include "app/core/ClockMenu.h"
#include "assets/Form1Stream.h"
#include "forms/FormStream.h"

namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

const TOptionRow* RowOf(const std::string& item) {
  for (const auto& rows : {std::span<const TOptionRow>(kHandColors), std::span<const TOptionRow>(kTransparencies),
                           std::span<const TOptionRow>(kSizes)})
    for (const TOptionRow& row : rows)
      if (item == row.Item) return &row;
  return nullptr;
}

std::string Json(const TMenuItem& item, const std::map<const TMenuItem*, std::string>& zones) {
  const auto zone = zones.find(&item);
  const TOptionRow* row = RowOf(item.Name());
  std::string out = "{\"caption\": " + Quoted(item.Caption()) + ", \"name\": " + Quoted(item.Name()) +
                    ", \"enabled\": " + (item.Enabled() ? "true" : "false") +
                    ", \"zone\": " + Quoted(zone == zones.end() ? std::string() : zone->second) +
                    ", \"code\": " + (row ? std::to_string(row->Code) : "null") +
                    ", \"value\": " + (row ? std::to_string(row->Value) : "null") + ", \"items\": [";
  for (int i = 0; i < item.Count(); ++i) out += (i ? ", " : "") + Json(*item.Items(i), zones);
  return out + "]}";
}

}  // namespace

int main() {
  try {
    TClockMenu menu;
    // Every item's handler does nothing here: the probe only reads the tree.
    static const std::any kNothing = TNotifyEvent([](TObject*) {});
    menu.Read(ReadFormStream(Form1Stream()), [](std::string_view) { return &kNothing; });
    auto* zones = dynamic_cast<TMenuItem*>(menu.FindComponent("TimeZone1"));
    if (zones == nullptr) throw EReadError("The form stream has no TimeZone1");
    std::map<const TMenuItem*, std::string> zoneOf;
    AddZoneItems(menu, *zones, [&zoneOf](TMenuItem& item, const char* iana) { zoneOf[&item] = iana; });
    std::string out = "[";
    for (int i = 0; i < menu.Items().Count(); ++i) out += (i ? ",\n " : "") + Json(*menu.Items().Items(i), zoneOf);
    std::printf("%s]\n", out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "menu-probe: %s\n", e.what());
    return 1;
  }
  return 0;
}
