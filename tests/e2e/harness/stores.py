"""Where a clock keeps its values, as a test reads and writes them: the native clock's settings
file (this module), the Windows program's registry key (wine.Registry). Both answer the same calls:

  values(group)          the group's values by name (None for a group that is not there)
  matches(group, values) whether each given value is as stored (None: not stored); a mismatch in
                         `mismatch`
  store(values)          the first clock's values become exactly these, and no other clock's are
                         stored (None or {}: nothing stored)
  clock_stored(number)   whether the values of clock `number` are stored
  wrong_glass            a Glass value of the wrong type, in the store's own form

Values are whole numbers and texts; a stored text that is empty counts as not stored in the file,
as the program reads it.
"""
import os
import re
from pathlib import Path


class SettingsFile:
    wrong_glass = "yes"

    def __init__(self, path, owner=None):
        self.path = Path(path)
        self.owner = owner  # (uid, gid) of a session's own user, who must own what is written
        self.mismatch = ""

    def groups(self):
        try:
            text = self.path.read_text(encoding="utf-8", errors="replace")
        except (FileNotFoundError, NotADirectoryError):
            return {}
        groups, current = {}, None
        for line in text.splitlines():
            if re.fullmatch(r"\[.*\]", line.strip()):
                current = groups.setdefault(line.strip()[1:-1], {})
            elif current is not None and "=" in line:
                name, value = line.split("=", 1)
                current[name.strip()] = value.strip()
        return groups

    def values(self, group="Settings"):
        return self.groups().get(group)

    def matches(self, group, expected):
        stored = self.values(group) or {}
        for name, want in expected.items():
            got = stored.get(name) or None
            if (None if want in (None, "") else str(want)) != got:
                self.mismatch = f"{name} of [{group}] is {got!r}, not {want!r} ({self.path})"
                return False
        return True

    def store(self, values=None):
        self.path.unlink(missing_ok=True)
        if not values:
            return
        self.path.parent.mkdir(parents=True, exist_ok=True)
        self.path.write_text("[Settings]\n" + "".join(f"{n}={v}\n" for n, v in values.items()))
        if self.owner:
            for folder in [self.path.parent, self.path]:
                os.chown(folder, *self.owner)

    def clock_stored(self, number):
        return f"Clock{number}" in self.groups()
