"""The clock's menu as the program builds it (menu-probe prints it: the form's items with the time
zones added), and the keys that choose an item in it.

Keys reach an item as in every menu here: Down from no selection selects the first item, Right
opens a submenu with its first item selected, Down moves on, skipping separators, and Return
chooses. GTK's menus skip disabled items too; Windows' do not.
"""
import functools
import json
import subprocess


class MenuItem:
    def __init__(self, data):
        self.caption = data["caption"]
        self.name = data["name"]
        self.enabled = data["enabled"]
        self.zone = data["zone"] or None
        self.code = data["code"]
        self.value = data["value"]
        self.items = [MenuItem(d) for d in data["items"]]

    @property
    def separator(self):
        return self.caption == "-"

    def __repr__(self):
        return f"MenuItem({self.caption!r})"


class Menu:
    def __init__(self, items):
        self.items = items

    @classmethod
    @functools.lru_cache(maxsize=None)
    def of(cls, probe):
        out = subprocess.run([str(probe)], check=True, capture_output=True, text=True, timeout=30).stdout
        return cls([MenuItem(d) for d in json.loads(out)])

    def path(self, path):
        """The items from the top down to the one of the path: captions joined by "/", or
        "Time Zone/" and a zone's IANA name ("Time Zone/Asia/Tokyo")."""
        parts = path.split("/")
        level, found = self.items, []
        for i, caption in enumerate(parts):
            item = next((m for m in level if m.caption == caption), None)
            if found and found[-1].name == "TimeZone1" and "/".join(parts[i:]) != "Local":
                return found + self._zone_path(found[-1], "/".join(parts[i:]))
            if item is None:
                raise KeyError(f"no menu item {caption!r} in {path!r}: {[m.caption for m in level]}")
            found.append(item)
            level = item.items
        return found

    def _zone_path(self, zones, iana):
        for item in zones.items:
            if item.zone == iana:
                return [item]
            for city in item.items:
                if city.zone == iana:
                    return [item, city]
        raise KeyError(f"no zone {iana} in the Time Zone menu")

    def item(self, path):
        return self.path(path)[-1]

    def keys(self, path, skips_disabled, enabled=None):
        """The keys that choose the item of the path in a menu just opened. `enabled` overrides the
        items' state by caption (as the program sets New Clock and Remove Clock)."""
        enabled = enabled or {}
        keys, level = [], self.items
        for depth, item in enumerate(self.path(path)):
            reachable = [m for m in level
                         if not m.separator and (not skips_disabled or enabled.get(m.caption, m.enabled))]
            if item not in reachable:
                raise ValueError(f"{item.caption!r} cannot be reached with the keys: it is disabled")
            index = reachable.index(item)
            keys += ["Down"] * (index + 1) if depth == 0 else ["Right"] + ["Down"] * index
            level = item.items
        return keys + ["Return"]
