"""The native clock on the desktop shells people run on X11 (harness/shells.py), each started as its
session starts it, with its own wallpaper, panel and desktop window, and the clock with a fresh
settings folder: where its first start lies, how it stays with the desktop and with the windows,
that it has no taskbar, pager or Alt+Tab entry, that StayOnTop and OnDesktop take effect at once,
and that a drag and two stored clocks come back.
"""
import numpy
import pytest

from conftest import ready, started
from harness import evidence, frames
from harness.clocks import NativeX11Clock
from harness.shells import SHELLS, ShellSession
from harness.waiting import Seen, check, holds_for, wait_until

# What a window of the test's covers: the clock's left half, so that its bezel's right side stays
# free for the right click that opens its menu.
COVER = (200, 60, 40)


@pytest.fixture
def session(request, workdir, build):
    yield from started(ShellSession(workdir / "display", request.param, build.test_window))


@pytest.fixture
def clock(build, session, workdir):
    clock = NativeX11Clock(build, session, workdir)
    clock.desktop = session.wallpaper
    clock.env["XDG_CURRENT_DESKTOP"] = session.shell.desktop
    if not session.shell.composited:
        clock.mode = "shaped"
    yield from ready(clock)


def shows_colour(clock, box, colour):
    """A condition: the screen's box (x, y, width, height) shows the colour alone."""
    def condition():
        area = clock.x.grab(*box)
        wrong = int((numpy.abs(area.astype(int) - colour) > frames.TOLERANCE).any(axis=2).sum())
        return Seen(wrong == 0, f"{wrong} pixels of {box} are not {colour}")
    return condition


def hints_of(session):
    """The states the clock on the desktop holds in every placement: no taskbar or pager entry, and
    KWin's own state that keeps a window out of its Alt+Tab switcher."""
    skip = {"SKIP_TASKBAR", "SKIP_PAGER"}
    return skip | {"_KDE_NET_WM_STATE_SKIP_SWITCHER"} if session.shell.wm_name == "KWin" else skip


@pytest.mark.parametrize("session", list(SHELLS), indirect=True)
def test_desktop_shell(clock, session):
    """On the shell: the first start at the work area's top right, shown over the wallpaper, on
    every workspace, below the windows, asking for no attention; still shown after a click on the
    desktop; below an ordinary window; shown while the desktop is shown; StayOnTop above the window
    and OnDesktop below it again, each within a second of the menu's closing; a drag stored; two
    stored clocks both shown at the next start."""
    name = session.desktop
    skip = hints_of(session)
    clock.store.store()
    clock.start()
    look = clock.look()
    side = clock.side(look)
    x, y, width, height = session.work_area()
    place = (x + width - side, y)
    clock.expect_shown(place, look, f"{name}: the first start at the work area's top right, over the wallpaper")
    clock.expect_state(skip | {"BELOW", "STICKY"}, {"ABOVE", "DEMANDS_ATTENTION"}, hold=1)

    clock.x.pointer_move(x + width // 2, y + height // 2)
    clock.x.click(1)
    clock.pointer_away()
    holds_for(clock.showing(place, look), 1, f"{name}: still shown after a click on the desktop")

    covered = (side // 2, side, place[0], place[1])
    left_half = (place[0], place[1], side // 2, side)
    window = session.windows.open(COVER, covered)
    wait_until(shows_colour(clock, left_half, COVER), 5, f"{name}: an ordinary window covers the clock")
    clock.x.show_desktop(True)
    clock.expect_shown(place, look, f"{name}: shown while the desktop is shown", timeout=5)
    clock.x.show_desktop(False)
    wait_until(shows_colour(clock, left_half, COVER), 5, f"{name}: the window back over the clock")

    # Above the window, the clock's left half is held to the window's colour beneath; its right
    # half may lie in the window's shadow, which some window managers draw.
    over_window = session.picture_with(COVER, covered)
    within = numpy.zeros((side, side), bool)
    within[:, :side // 2] = True
    for round in (1, 2):
        clock.choose(place, "Options/StayOnTop", look)
        saved, clock.desktop = clock.desktop, over_window
        clock.expect_shown(place, look, f"{name}: StayOnTop, above the window within a second, round {round}",
                           timeout=1, within=within)
        clock.desktop = saved
        clock.expect_state(skip | {"ABOVE"}, {"BELOW"})
        clock.choose(place, "Options/OnDesktop", look)
        wait_until(shows_colour(clock, left_half, COVER), 1,
                   f"{name}: OnDesktop, below the window within a second, round {round}")
        clock.expect_state(skip | {"BELOW", "STICKY"}, {"ABOVE"})
    clock.expect_settings(StayOnTop=0, OnDesktop=1)
    session.procs.stop(window.name)
    clock.expect_shown(place, look, f"{name}: the window gone", timeout=5)

    moved = (place[0] - 300, place[1] + 200)
    # From transparent points of the dial: the whole face takes the pointer where a compositing
    # manager shows it whole. Without one the window is cut to its solid shape, and X gives a window
    # no input outside its shape: there the bezel.
    handle = clock.dial_point if clock.mode == "over" else clock.bezel_point
    clock.drag(handle(place, look), -300, 200)
    clock.expect_shown(moved, look, f"{name}: dragged", timeout=5)
    clock.expect_settings(PosLeft=moved[0], PosTop=moved[1])
    clock.choose(moved, "Close", look, at=handle(moved, look))
    clock.wait_end(10)

    beside = (moved[0] - side - 20, moved[1])
    clock.store.path.write_text(f"[Settings]\nPosLeft={moved[0]}\nPosTop={moved[1]}\n"
                                f"[Clock2]\nPosLeft={beside[0]}\nPosTop={beside[1]}\n")
    clock.start()
    clock.expect_shown(moved, look, f"{name}: the next start, the first stored clock")
    clock.expect_shown(beside, look, f"{name}: the next start, the second stored clock")
    for window in clock.windows():
        clock.expect_state(skip | {"BELOW", "STICKY"}, {"ABOVE"}, window=window)
    evidence.step(f"  {name}: both stored clocks shown")
    check(len(clock.windows()) == 2, f"{name}: two clock windows: {clock.windows()}")
    clock.close(moved, look)
