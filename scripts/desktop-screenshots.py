#!/usr/bin/python3
"""Captures the README's pictures of the native clock on the real desktops of KDE Plasma, GNOME and
Xfce (X11), each with its own wallpaper and panel, in the end-to-end suites' sessions
(tests/e2e/harness/shells.py): the whole screen, at half its size, with the clock as it first
starts, on the desktop, and an ordinary window over its left side; and three clocks of one program
in three time zones under kwin_x11.

  scripts/desktop-screenshots.py    (after building the native preset; needs Debian's python3-xlib,
                                     python3-numpy and python3-pil, which make test installs)
"""
import shutil
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests/e2e"))

from PIL import Image  # noqa: E402

from harness.clocks import Build, NativeX11Clock  # noqa: E402
from harness.shells import ShellSession  # noqa: E402
from harness.waiting import wait_until  # noqa: E402
from harness.xsession import XSession  # noqa: E402

BLUE = (0x3A, 0x6E, 0xA5)
WINDOW = (236, 236, 236)


def picture(session, area, name):
    x, y, width, height = area
    path = ROOT / "docs" / name
    Image.fromarray(session.x.grab(x, y, width, height)).save(path)
    print(path)


def main():
    build = Build(ROOT / "build/native", ROOT / "build/e2e-cache")
    if not build.program.exists():
        sys.exit(f"desktop-screenshots: {build.program} is missing; build the native preset first")
    work = Path(tempfile.mkdtemp())
    try:
        for shell in ["plasma", "gnome", "xfce"]:
            session = ShellSession(work / shell, shell, test_window=build.test_window).start()
            try:
                clock = NativeX11Clock(build, session, work / shell)
                clock.desktop = session.wallpaper
                clock.pointer_away()
                clock.store.store()
                clock.start()
                look = clock.look()
                x, y, width, _ = session.work_area()
                place = (x + width - clock.side(look), y)
                clock.expect_shown(place, look, "the clock as it first starts, faded in")
                # An ordinary window over the clock's left side: the clock stays below it.
                corner = (place[0] - 200, place[1] + 120)
                session.windows.open(WINDOW, (260, 160, *corner))
                wait_until(lambda: (session.x.grab(corner[0] + 1, corner[1] + 1, 1, 1) == WINDOW).all(), 5,
                           "the window shown")
                # The pointer off the panel, whose tooltips would show.
                session.x.pointer_move(640, 700)
                time.sleep(1)
                path = ROOT / "docs" / f"desktop-{shell}.png"
                screen = Image.fromarray(session.x.grab())
                screen.resize((screen.width // 2, screen.height // 2), Image.LANCZOS).save(path, optimize=True)
                print(path)
                clock.terminate()
            finally:
                session.stop()

        # Three clocks side by side from the top right corner: the local time, Tokyo, New York.
        session = XSession(work / "zones", desktop="kwin", colour=BLUE, test_window=build.test_window).start()
        try:
            clock = NativeX11Clock(build, session, work / "zones")
            clock.pointer_away()
            clock.store.path.parent.mkdir(parents=True, exist_ok=True)
            clock.store.path.write_text("[Settings]\nPosLeft=1084\nPosTop=0\n"
                                        "[Clock2]\nPosLeft=888\nPosTop=0\nTimeZone=Asia/Tokyo\n"
                                        "[Clock3]\nPosLeft=692\nPosTop=0\nTimeZone=America/New_York\n")
            clock.start()
            for left, zone in [(1084, None), (888, "Asia/Tokyo"), (692, "America/New_York")]:
                look = clock.look(TimeZone=zone) if zone else clock.look()
                clock.expect_shown((left, 0), look, f"the clock at {left}", zone=zone)
            picture(session, (682, 0, 608, 206), "clocks-three-zones-gtk.png")
            clock.terminate()
        finally:
            session.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
