"""The native clock end to end on the real Wayland desktop shells, each started as its session
starts it, with a fresh settings folder (harness/wayland.py): KDE Plasma (kwin_wayland and
plasmashell; the clock is a layer surface), driven through KWin's fake input and watched through
its screenshots, and GNOME (gnome-shell's Wayland session; the clock is an X11 window through
XWayland), nested in an Xvfb of the session's own, whose pointer and keys reach everything in it
and whose screen is its own. The clock is held to the frames the program's own drawing gives over
the shell's real wallpaper, pictured before the clock starts.

One test per desktop runs every check in one session (a session takes long to start): the first
start inside the work area and translucent over the wallpaper, still shown after a click on the
desktop; out of the taskbar, the pager and Alt+Tab; a drag stored; an ordinary window over it;
the desktop's own "show desktop" leaving it shown; StayOnTop and OnDesktop from the menu within a
second, there and back; two stored clocks both shown at the next start.
"""
import contextlib

import pytest

from conftest import ready, root_only, started
from harness import evidence, frames, times
from harness.waiting import Seen, check, holds_for, wait_until
from harness.wayland import WaylandClock, WaylandSession
from harness.x11 import settle

pytestmark = root_only("a Wayland session (run as a user of its own, which only root can make and act as)")

# The suite's ordinary windows, in a colour of their own: neither the wallpaper's nor the clock's.
WINDOW = (200, 60, 40)


@pytest.fixture
def session(request, workdir, build):
    if not build.virtual_input.exists():
        pytest.exit(f"{build.virtual_input} is missing: build the native preset first (make native)", 2)
    yield from started(WaylandSession(workdir / "session", request.param, input_tool=build.virtual_input,
                                      test_window=build.test_window))


@pytest.fixture
def clock(build, session, workdir):
    yield from ready(WaylandClock(build, session, workdir))


def work_area(session):
    """The work area the compositor gives X11 clients (_NET_WORKAREA of XWayland's root, its first
    desktop's), as (left, top, right, bottom)."""
    values = session.x.root_property("_NET_WORKAREA")
    check(values and len(values) >= 4, f"XWayland's root has a work area: {values}")
    x, y, w, h = values[:4]
    return (x, y, x + w, y + h)


def shows_colour(session, area, colour):
    """A condition: the area (x, y, width, height) of the screen shows the colour alone."""
    def condition():
        x, y, w, h = area
        share = float((session.grab(x, y, w, h) == colour).all(axis=2).mean())
        return Seen(share == 1, f"{colour} at {w}x{h}+{x}+{y}: {share:.1%} of it")
    return condition


def centre(place, side, size=24):
    """A square at the middle of a clock at the place: its hub and hands, unless something covers it."""
    return (place[0] + side // 2 - size // 2, place[1] + side // 2 - size // 2, size, size)


def click_desktop(clock, session, point):
    session.input.move(*point)
    session.input.click("left")
    clock.pointer_away()
    evidence.step(f"  a click on the desktop at {point}")


def the_first_start(clock, session):
    """A fresh start: wholly inside the work area, at its top right, translucent over the wallpaper,
    and still shown after a click on the desktop. Its place."""
    clock.store.store()
    clock.start()
    look = clock.look()
    side = clock.side(look)
    left, top, right, bottom = work_area(session)
    place = (right - side, top)
    check(left <= place[0] and place[0] + side <= right and top <= place[1] and place[1] + side <= bottom,
          f"the clock's box at {place} lies within the work area {(left, top, right, bottom)}")
    clock.expect_shown(place, look, f"the first start: at the top right of the work area {(left, top, right, bottom)}, "
                                    "translucent over the wallpaper", timeout=30)
    click_desktop(clock, session, (300, 300))
    clock.expect_shown(place, look, "after a click on the desktop", timeout=2)
    holds_for(clock.showing(place, look), 1, "it stays shown after the click")
    return place, look


def covered_by(clock, session, place, look, window_colour, what, timeout=5):
    """The clock is covered at the place: its middle shows the window's colour, and nothing of its
    frame shows."""
    side = clock.side(look)
    wait_until(shows_colour(session, centre(place, side), window_colour), timeout, what)
    seen = clock.showing(place, look)()
    check(not seen, f"{what}: the clock's frame does not show ({seen})")
    evidence.step(f"  {what}")


def window_over(clock, session, place, look):
    """An ordinary window over the clock at the place, all but its right 80 columns, where its bezel
    takes the right click that opens its menu (and the window's shadow, where a compositor draws
    one, falls short of the right 36). The clock ends while the window opens, so that a
    picture of the screen shows what lies beneath it; then it starts again (at its stored place,
    on the desktop) below the window. The window, and that picture."""
    side = clock.side(look)
    clock.terminate()
    window = session.windows.open(WINDOW, (side + 20, side + 160, place[0] - 100, place[1] - 80))
    wait_until(shows_colour(session, centre(place, side), WINDOW), 5, "the window shown over the clock's place")
    # The pointer over the window, then away: XWayland takes the pointer to be where it last saw it
    # over an X11 window, and a clock starting there would show its date.
    session.input.move(place[0] - 50, place[1] + side // 2)
    settle(0.2)
    clock.pointer_away()
    settle(0.5)
    beneath = session.screenshot()
    clock.start()
    seen = wait_until(strip_shown(clock, place, look, beneath), 20,
                      "the clock started again below the window: its right 36 columns shown beside it")
    evidence.step(f"  a window over the clock but for its right 80 columns: {seen}")
    return window, beneath


def strip_shown(clock, place, look, beneath, columns=36):
    """A condition: the clock's right columns, which the window leaves uncovered, show its frame of
    the time now over what lies beneath (the intro over: its whole alpha)."""
    side = clock.side(look)
    with over(clock, beneath):
        face = clock.face(look, place)

    def condition():
        before = times.now()
        area = clock.grab(place, side)[:, -columns:]
        after = times.now()
        return min((frames.compare(area, face.expected(hms)[:, -columns:], what=f"the right {columns} columns: ")
                    for hms in face.seconds_around(before, after, clock.late)), key=lambda r: r.differing)
    return condition


@contextlib.contextmanager
def over(clock, picture):
    """Within the block the clock is held to the picture of the screen beneath it."""
    saved, clock.desktop = clock.desktop, picture
    try:
        yield
    finally:
        clock.desktop = saved


def on_top_and_back(clock, session, place, look, beneath):
    """With the window over it: StayOnTop from the menu puts it above the window within a second,
    OnDesktop below it again within a second."""
    with over(clock, beneath):
        clock.choose(place, "Options/StayOnTop", look)
        clock.expect_shown(place, look, "StayOnTop: above the window within a second", timeout=1)
        clock.expect_settings(StayOnTop=1, OnDesktop=0)
        clock.choose(place, "Options/OnDesktop", look)
    covered_by(clock, session, place, look, WINDOW, "OnDesktop: below the window within a second", timeout=1)
    clock.expect_settings(StayOnTop=0, OnDesktop=1)


def two_clocks(clock, place, look):
    """Two stored clocks both show at the next start."""
    clock.terminate()
    second = (place[0] - 400, place[1])
    clock.store.path.write_text(f"[Settings]\nPosLeft={place[0]}\nPosTop={place[1]}\n"
                                f"[Clock2]\nPosLeft={second[0]}\nPosTop={second[1]}\n")
    clock.start()
    clock.expect_shown(place, look, "two stored clocks: the first", timeout=30)
    clock.expect_shown(second, look, "two stored clocks: the second", timeout=5)
    clock.terminate()


def the_drag(clock, place, look, to):
    """A drag from a transparent point of the dial moves the clock to the place `to`, and stores it
    there: the whole face takes the pointer on this desktop."""
    start = clock.dial_point(place, look)
    clock.drag(start, to[0] - place[0], to[1] - place[1])
    clock.expect_shown(to, look, f"dragged to {to}")
    clock.expect_settings(PosLeft=to[0], PosTop=to[1])


@pytest.mark.parametrize("session", ["plasma"], indirect=True)
def test_kde_plasma(clock, session):
    """KDE Plasma's Wayland session: the clock is a layer surface, out of KWin's taskbar, pager and
    switcher lists and out of the panel's task manager (where an ordinary window shows); the
    panel's "Peek at Desktop" leaves it shown, a click on the desktop meanwhile too."""
    place, look = the_first_start(clock, session)
    side = clock.side(look)
    windows = session.kwin_windows()
    mine = [w for w in windows if (w["x"], w["y"], w["width"], w["height"]) == (*place, side, side)]
    check(len(mine) == 1, f"KWin has one window at the clock's box {(*place, side, side)}: {windows}")
    entry = mine[0]
    evidence.step(f"  KWin's window of the clock: {entry}")
    check(entry["skipTaskbar"] and entry["skipPager"] and entry["skipSwitcher"],
          f"the clock is in no taskbar, pager or Alt+Tab list: {entry}")
    panel = [w for w in windows if w["dock"] and w["resourceClass"] == "org.kde.plasmashell"]
    check(len(panel) == 1, f"Plasma's panel among KWin's windows: {windows}")
    bar = panel[0]

    def task_manager_changed(picture):
        """How many values of the panel's task manager (all of the panel but its launcher at the left
        and its tray and digital clock at the right) differ from the picture's."""
        area = lambda p: p[bar["y"]:bar["y"] + bar["height"], bar["x"] + 60:bar["x"] + bar["width"] - 250].astype(int)
        return int((abs(area(session.screenshot()) - area(picture)) > frames.TOLERANCE).sum())
    wallpaper = session.colour
    changed = task_manager_changed(wallpaper)
    check(changed == 0, f"the clock started, the panel's task manager shows what it did before ({changed} changed)")
    moved = (place[0] - 300, 250)
    the_drag(clock, place, look, moved)
    place = moved
    window, beneath = window_over(clock, session, place, look)
    covered_by(clock, session, place, look, WINDOW, "an ordinary window covers it", timeout=10)
    check(task_manager_changed(wallpaper) > 0, "the ordinary window has an entry in the task manager")

    def peek(on):
        """A click on "Peek at Desktop", the last item at the right end of Plasma's panel: KWin
        shows the desktop (its showingDesktop), or no longer. (KWin's showDesktop called through
        gdbus did not stick: showingDesktop read false right after, and the windows stayed.)"""
        clock.input.move(bar["x"] + bar["width"] - 24, bar["y"] + bar["height"] // 2)
        clock.input.click("left")
        clock.pointer_away()

        def showing():
            answer = session.run(["gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path", "/KWin",
                                  "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.KWin",
                                  "showingDesktop"]).stdout
            return Seen(("true" in answer) == on, f"KWin's showingDesktop: {answer.strip()}")
        wait_until(showing, 3, f"KWin's showingDesktop {on} after a click on Peek at Desktop")
        evidence.step(f"  Peek at Desktop: KWin's showingDesktop {on}")
    peek(True)
    clock.expect_shown(place, look, "KWin shows the desktop: the clock over the wallpaper", timeout=2)
    click_desktop(clock, session, (300, 500))
    holds_for(clock.showing(place, look), 1, "a click on the desktop meanwhile leaves it shown")
    peek(False)
    covered_by(clock, session, place, look, WINDOW, "the desktop no longer shown: the window over it again")
    on_top_and_back(clock, session, place, look, beneath)
    session.procs.stop(window.name)
    two_clocks(clock, place, look)


@pytest.mark.parametrize("session", ["gnome"], indirect=True)
def test_gnome(clock, session):
    """GNOME's Wayland session: the clock is an X11 window through XWayland, below GNOME's top bar,
    skipped by the taskbar and pager (which GNOME's overview and Alt+Tab heed); the desktop shown
    (_NET_SHOWING_DESKTOP, what the shell offers an X11 client) leaves it shown."""
    place, look = the_first_start(clock, session)
    check(place[1] > 0, f"below GNOME's top bar: at {place}")
    clock.expect_state({"SKIP_TASKBAR", "SKIP_PAGER"}, hold=0.5)
    moved = (place[0] - 300, 250)
    the_drag(clock, place, look, moved)
    place = moved
    window, beneath = window_over(clock, session, place, look)
    covered_by(clock, session, place, look, WINDOW, "an ordinary window covers it", timeout=10)
    session.x.show_desktop(True)
    clock.expect_shown(place, look, "the desktop shown: the clock over the wallpaper", timeout=2)
    session.x.show_desktop(False)
    covered_by(clock, session, place, look, WINDOW, "the desktop no longer shown: the window over it again")
    on_top_and_back(clock, session, place, look, beneath)
    session.procs.stop(window.name)
    two_clocks(clock, place, look)
