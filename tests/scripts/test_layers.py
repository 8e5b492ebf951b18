"""The clock's folders keep their layers: app/zones, app/dial and app/core are portable (no platform
header, directly or through a header of ours), each includes only the folders below it, and the two
shells (app/win, app/gtk) include neither each other. The time zones' two rules files are the one
place of a portable folder where a platform's own rules are read."""
import re
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
# The system's headers of a platform: Win32, GTK and GDK, Xlib and its extensions, Wayland.
PLATFORM = re.compile(r"^(windows|shellapi|commctrl|wtsapi32|winver|dwmapi|shlobj|objbase)\.h$"
                      r"|^(gtk|gdk|glib|gio|X11|wayland-|gtk-layer-shell)")
# From the bottom up; a folder may include its own and those before it.
LAYERS = ["zones", "dial", "core"]
SHELLS = ["win", "gtk"]
# The platforms' rules for a zone's wall time and the local time, compiled one per platform.
PLATFORM_RULES = {"app/zones/TimeZoneWin.cpp", "app/zones/TimeZoneCctz.cpp"}


def includes(path):
    return [(kind == "<", name) for kind, name in INCLUDE.findall(path.read_text(errors="replace"))]


def platform_headers(root):
    """Every header of ours that reaches a platform header, through any chain of includes."""
    own = {p.relative_to(root).as_posix(): p for p in root.rglob("*.h") if "build" not in p.parts}
    reaches = {}

    def visit(name, seen=()):
        if name in reaches:
            return reaches[name]
        if name in seen:
            return False
        found = False
        for system, included in includes(own[name]):
            if system and PLATFORM.search(included):
                found = True
            elif not system and included in own and visit(included, seen + (name,)):
                found = True
        reaches[name] = found
        return found

    return {name for name in own if visit(name)}


def layer_faults(root):
    """What breaks the layers, one line each: the file, and the include it should not have."""
    platform = platform_headers(root)
    faults = []
    for path in sorted((root / "app").rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        name = path.relative_to(root).as_posix()
        folder = name.split("/")[1]
        for system, included in includes(path):
            if folder in LAYERS and name not in PLATFORM_RULES:
                if (system and PLATFORM.search(included)) or (not system and included in platform):
                    faults.append(f"{name}: {included} is a platform's")
            target = included.split("/")
            if system or len(target) < 3 or target[0] != "app":
                continue
            if folder in LAYERS and (target[1] in SHELLS or LAYERS.index(target[1]) > LAYERS.index(folder)):
                faults.append(f"{name}: {included} is above it")
            if folder in SHELLS and target[1] in SHELLS and target[1] != folder:
                faults.append(f"{name}: {included} is the other shell's")
    return faults


def test_the_tree_keeps_its_layers():
    assert layer_faults(ROOT) == []


def write(root, name, text):
    path = root / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)


@pytest.mark.parametrize("name, text, fault", [
    ("app/core/A.cpp", '#include <windows.h>\n', "app/core/A.cpp: windows.h is a platform's"),
    ("app/dial/A.h", '#include "forms/Win.h"\n', "app/dial/A.h: forms/Win.h is a platform's"),
    ("app/zones/A.cpp", '#include "app/dial/D.h"\n', "app/zones/A.cpp: app/dial/D.h is above it"),
    ("app/core/A.cpp", '#include "app/gtk/G.h"\n', "app/core/A.cpp: app/gtk/G.h is above it"),
    ("app/win/A.cpp", '#include "app/gtk/G.h"\n', "app/win/A.cpp: app/gtk/G.h is the other shell's"),
    ("app/core/A.cpp", '#include <gtk/gtk.h>\n', "app/core/A.cpp: gtk/gtk.h is a platform's"),
])
def test_each_kind_of_fault_is_found(tmp_path, name, text, fault):
    # A small tree: a header of ours that reaches Win32 through another, a dial header, a portable
    # header of a shell, a shell file and a platform rules file.
    write(tmp_path, "forms/Win.h", '#include "forms/Inner.h"\n')
    write(tmp_path, "forms/Inner.h", "#include <windows.h>\n")
    write(tmp_path, "app/dial/D.h", "#include <cmath>\n")
    write(tmp_path, "app/gtk/G.h", "#include <string>\n")
    write(tmp_path, "app/win/W.cpp", '#include <windows.h>\n#include "app/dial/D.h"\n')
    write(tmp_path, "app/zones/TimeZoneWin.cpp", "#include <windows.h>\n")
    assert layer_faults(tmp_path) == []
    write(tmp_path, name, text)
    assert layer_faults(tmp_path) == [fault]
