#!/usr/bin/python3
"""Captures the README's pictures of the native clock on the desktops of KDE Plasma (kwin_x11) and
GNOME (mutter on X11), each on a virtual display with a wallpaper window of its shell's kind, in the
end-to-end suites' sessions (tests/e2e/harness): the clock as it first starts, on the desktop, with
an ordinary window over its left side; and three clocks of one program in three time zones under
kwin_x11.

  scripts/desktop-screenshots.py    (after building the native preset; needs Debian's python3-xlib,
                                     python3-numpy and python3-pil, which make test installs)
"""
import shutil
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests/e2e"))

from PIL import Image  # noqa: E402

from harness.clocks import Build, NativeX11Clock  # noqa: E402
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
        for manager in ["kwin", "mutter"]:
            session = XSession(work / manager, desktop=manager, colour=BLUE, test_window=build.test_window).start()
            try:
                clock = NativeX11Clock(build, session, work / manager)
                clock.pointer_away()
                clock.store.store()
                clock.start()
                look = clock.look()
                place = clock.first_place(look)
                clock.expect_shown(place, look, "the clock as it first starts, faded in")
                # An ordinary window over the clock's left side: the clock stays below it.
                session.windows.open(WINDOW, (240, 180, 960, 110))
                wait_until(lambda: (session.x.grab(961, 111, 1, 1) == WINDOW).all(), 5, "the window shown")
                picture(session, (860, 0, 420, 340), f"clock-{manager}.png")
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
