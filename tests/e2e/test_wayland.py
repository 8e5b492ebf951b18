"""The native clock end to end in Wayland sessions: build/native/app/lumidal in headless sessions of
sway and KWin, which offer layer-shell (the clock is a surface of their layers), and of mutter,
which does not (the clock is an X11 window through XWayland); each session runs as a user of its
own (harness/wayland.py).

On sway the clock is driven with a pointer and a keyboard of the test's own (virtual-input) and
watched through sway's screenshots, held to the frames the program's own drawing gives, composed
over sway's grey desktop as a compositor composes them; its menus are found on the screen (the
keys of a keyboard do not reach the menu of a layer surface). KWin offers a test no pointer that
reaches a layer surface: there the placements come from the stored options, watched through KWin's
screenshots over its black desktop. mutter gives no screenshot here: its clock, an X11 window, is
read through XWayland, and its menu driven there with keys through XTEST.
"""
import pytest

from conftest import ready, root_only, started
from harness import evidence
from harness.waiting import Seen, check, holds_for, wait_until
from harness.wayland import WaylandClock, WaylandSession, menu_rows
from scenarios import CommonScenarios, click_through, escaped, expect_close, face_answers, second_place, start_at

pytestmark = root_only("a Wayland session (run as a user of its own, which only root can make and act as)")

# The suite's ordinary windows, in a colour of their own: neither the desktop's nor the clock's.
WINDOW = (200, 60, 40)


@pytest.fixture
def compositor(request):
    return getattr(request, "param", "sway")


@pytest.fixture
def session(compositor, workdir, build):
    if not build.virtual_input.exists():
        pytest.exit(f"{build.virtual_input} is missing: build the native preset first (make native)", 2)
    yield from started(WaylandSession(workdir / "session", compositor, input_tool=build.virtual_input,
                                      test_window=build.test_window))


@pytest.fixture
def clock(build, session, workdir):
    yield from ready(WaylandClock(build, session, workdir))




def shows_colour(session, area, colour):
    """A condition: the area (x, y, width, height) of the screen shows the colour alone."""
    def condition():
        x, y, w, h = area
        pixels = session.grab(x, y, w, h)
        share = float((pixels == colour).all(axis=2).mean())
        return Seen(share == 1, f"{colour} at {w}x{h}+{x}+{y}: {share:.1%} of it")
    return condition


def no_menu(opened):
    """The opposite of `opened` (a condition that a menu is open), saying what it saw."""
    seen = opened()
    return Seen(not seen, str(seen))


def open_window(session, geometry, where):
    """One of the suite's windows, in XWayland as the session's user, shown in the area."""
    window = session.windows.open(WINDOW, geometry)
    wait_until(shows_colour(session, where, WINDOW), 5, f"the window shown at {where}")
    evidence.step(f"  a window of {WINDOW} at {where}")
    return window




def zones_at_hand(menu):
    """The zones of the region submenus short enough to show every city at once: a long submenu
    scrolls, and the rows found on the screen reach only those in sight."""
    return [city.zone for region in menu.item("Time Zone").items if 0 < len(region.items) <= 12
            for city in region.items]


class TestSway(CommonScenarios):
    """sway: the clock is a layer surface, on the bottom layer (OnDesktop, and neither) or the top
    one (StayOnTop)."""

    @pytest.fixture(autouse=True)
    def _zones(self, build):
        self.zones = zones_at_hand(build.menu)

    def test_face_answers(self, clock):
        face_answers(clock)

    def test_click_through_option(self, clock):
        """Click Through: a right click on the bezel opens no menu of the clock's; another start
        turns it off (scenarios.click_through). sway gives a client the keys of its focused
        surfaces alone, so Ctrl held is not heard here."""

        def beneath(place, look, why):
            opened = clock.menu_open(place, look)
            clock.input.move(*clock.bezel_point(place, look))
            clock.input.click("right")
            holds_for(lambda: no_menu(opened), 1.5, f"no menu after a right click on the bezel ({why})")
            clock.pointer_away()

        click_through(clock, beneath)

    def test_click_through(self, clock):
        """A right click on a transparent corner opens no menu (the surface takes input on its shape
        alone); one on the bezel opens it; a click on the desktop closes it."""
        clock.store.store()
        clock.start()
        look = clock.look()
        place = clock.first_place(look)
        clock.expect_shown(place, look, "started", timeout=self.start_timeout)
        opened = clock.menu_open(place, look)
        clock.input.move(*clock.corner_point(place, look))
        clock.input.click("right")
        holds_for(lambda: no_menu(opened), 1, "no menu after a right click on the transparent corner")
        clock.input.move(*clock.bezel_point(place, look))
        clock.input.click("right")
        evidence.step(f"  {wait_until(opened, 5, 'a right click on the bezel opened the menu')}")
        clock.input.move(200, 600)
        clock.input.click("left")
        clock.pointer_away()
        wait_until(lambda: no_menu(opened), 5, "a click on the desktop closed the menu")
        clock.expect_shown(place, look, "the clock as it was", timeout=1)
        clock.close(place, look)

    @pytest.mark.xfail(reason="the clock's layer surface asks for no keyboard focus (keyboard mode none): sway "
                              "gives the keys to the focused window, and the clock's menu takes none", strict=True)
    def test_menu_keys(self, clock):
        """The menu of a right click takes the keys, as on X11 and Windows: Down selects its first
        item."""
        place = second_place(clock)
        look = start_at(clock, place)
        box, image = clock.menus.open(clock.bezel_point(place, look), clock.clock_box(place, look))
        first = menu_rows(image, box)[0]
        clock.input.key("Down")
        wait_until(clock.menus.highlighted(box, image, sum(first) // 2), 3, "Down selected the menu's first item")
        clock.input.key("Escape")
        wait_until(clock.menus.closed(), 5, "Escape closed the menu")
        clock.close(place, look)

    def test_drag(self, clock):
        """The drag of every program (it moves the clock once the button is released, and stores
        its place; Close), and the next start at the dragged place."""
        super().test_drag(clock)
        look = clock.look()
        place = clock.first_place(look)
        moved = (place[0] - 300, place[1] + 200)
        clock.start()
        clock.expect_shown(moved, look, "started again at the dragged place", timeout=self.start_timeout)
        clock.close(moved, look)

    def test_one_clock(self, clock):
        """One clock per Wayland display: a second start finds the first one's socket, asks it into
        view and ends at once with status 0; the first goes on ticking, alone (a second clock at the
        same place would show it twice over)."""
        clock.store.store()
        clock.start()
        look = clock.look()
        place = clock.first_place(look)
        clock.expect_shown(place, look, "started", timeout=self.start_timeout)
        first = clock.process
        clock.start()
        clock.wait_end(10, "a second start")
        clock.process = first
        check(clock.running(), "the running clock goes on after a second start")
        clock.expect_ticking(place, look, "after a second start")
        clock.close(place, look)

    def test_placement(self, clock, session):
        """StayOnTop above an ordinary window, OnDesktop from the menu below it within a second;
        StayOnTop from the menu again above a new window (which, tiled over the whole output, would
        take the right click meant for a clock below it). The window is sway's only one: the clock
        is in no list of windows (a bar's, a switcher's)."""
        place = (300, 200)
        look = start_at(clock, place, StayOnTop=1, OnDesktop=0)
        # sway tiles the window over the whole output, whatever it asks for.
        window = open_window(session, (400, 300, 700, 400), (0, 0, session.width, 150))
        toplevels = session.toplevels()
        check(len(toplevels) == 1, f"sway's windows are the test's window alone, not the clock: {toplevels}")
        with clock.beneath(WINDOW):
            clock.expect_shown(place, look, "StayOnTop: above an ordinary window", timeout=5)
            clock.choose(place, "Options/OnDesktop", look)
            clock.expect_gone(place, look, "OnDesktop: below the window within a second", timeout=1)
            clock.expect_settings(StayOnTop=0, OnDesktop=1)
            holds_for(clock.gone(place, look), 1, "OnDesktop: it stays below the window")
        session.procs.stop(window.name)
        clock.expect_shown(place, look, "the window gone: the clock over the desktop", timeout=5)
        clock.choose(place, "Options/StayOnTop", look)
        clock.expect_settings(StayOnTop=1, OnDesktop=0)
        window = open_window(session, (400, 300, 700, 400), (0, 0, session.width, 150))
        with clock.beneath(WINDOW):
            clock.expect_shown(place, look, "StayOnTop again: above a new window", timeout=5)
        session.procs.stop(window.name)
        clock.close(place, look)


@pytest.mark.parametrize("compositor", ["kwin"], indirect=True)
def test_kwin_placement(clock, session):
    """KWin: a layer surface at the top right, translucent over KWin's black desktop; StayOnTop
    above an X11 window placed over the clock's place; OnDesktop below such a window, and shown
    once it has gone. KWin offers a test no pointer that reaches a layer surface: each placement
    is stored before a start."""
    clock.store.store({"StayOnTop": 1, "OnDesktop": 0})
    clock.start()
    look = clock.look()
    place = clock.first_place(look)
    clock.expect_shown(place, look, "StayOnTop: at the top right, translucent over the black desktop")
    # KWin places an X11 window where it asks to be: over the clock's place, and 100 pixels left of it.
    geometry = (session.width - place[0] + 100, 300, place[0] - 100, 0)
    beside = (place[0] - 100, 0, 100, 300)
    window = open_window(session, geometry, beside)
    with clock.beneath(WINDOW):
        clock.expect_shown(place, look, "StayOnTop: above the X11 window", timeout=5)
    clock.terminate()
    clock.expect_settings(PosLeft=place[0], PosTop=place[1], StayOnTop=1, OnDesktop=0)
    session.procs.stop(window.name)
    clock.store.store({"StayOnTop": 0, "OnDesktop": 1})
    clock.start()
    clock.expect_shown(place, look, "OnDesktop: at the top right")
    window = open_window(session, geometry, beside)
    with clock.beneath(WINDOW):
        clock.expect_gone(place, look, "OnDesktop: below the X11 window")
        holds_for(clock.gone(place, look), 1, "OnDesktop: it stays below the X11 window")
    session.procs.stop(window.name)
    clock.expect_shown(place, look, "OnDesktop: shown once the window has gone", timeout=5)
    clock.terminate()




@pytest.mark.parametrize("compositor", ["mutter"], indirect=True)
def test_mutter_xwayland(clock, session):
    """mutter offers no layer-shell: the clock is an X11 window through XWayland at the top right,
    its size at the frame's, a dock kept below, on every workspace, without a taskbar or pager
    entry; its menu (keys through XTEST in XWayland) makes it a window kept above (StayOnTop), and
    a dock below again (OnDesktop); Close ends it, its place stored."""
    clock.store.store()
    clock.start()
    look = clock.look()
    place = clock.first_place(look)
    side = clock.side(look)
    want = (*place, side, side)

    def placed():
        windows = clock.windows()
        return Seen(any(w.geometry == want for w in windows), f"clock windows {windows}, not {want}")
    wait_until(placed, 20,
               f"a clock window of {side} x {side} at {place} in XWayland")
    xid = clock.windows()[0].xid
    check("DOCK" in clock.x.window_type(xid), f"a dock: type {clock.x.window_type(xid)}")
    clock.expect_state({"SKIP_TASKBAR", "SKIP_PAGER", "BELOW", "STICKY"}, {"ABOVE"}, hold=0.5)
    clock.expect_settings(HandColor=0, Transparency=1, StayOnTop=0, OnDesktop=1)
    clock.choose(place, "Options/StayOnTop", look)
    clock.expect_settings(StayOnTop=1, OnDesktop=0)
    clock.expect_state({"SKIP_TASKBAR", "SKIP_PAGER", "ABOVE"}, {"BELOW"}, hold=0.5)
    clock.choose(place, "Options/OnDesktop", look)
    clock.expect_settings(StayOnTop=0, OnDesktop=1)
    clock.expect_state({"SKIP_TASKBAR", "SKIP_PAGER", "BELOW", "STICKY"}, {"ABOVE"}, hold=0.5)
    check("DOCK" in clock.x.window_type(clock.windows()[0].xid),
          f"a dock again: type {clock.x.window_type(clock.windows()[0].xid)}")
    clock.close(place, look)
    clock.expect_settings(PosLeft=place[0], PosTop=place[1])


@pytest.fixture
def two_outputs(build, workdir):
    """sway with two outputs (on wlroots' X11 backend, harness/wayland.py), and a clock in it."""
    session = WaylandSession(workdir / "session", "sway", input_tool=build.virtual_input,
                             test_window=build.test_window, outputs=2)
    for running in started(session):
        yield from ready(WaylandClock(build, running, workdir))


def test_sway_output_away_and_back(two_outputs):
    """sway's second output taken away (its window closed, as a monitor is unplugged) and a new one
    made in its place while the clock runs and across starts. GTK 3 names a Wayland output by its
    make and model alone (it gives no output's name), the second of the same name with "#2": on
    wlroots' X11 backend both are "The X.Org Foundation 11.0". Each of the two layouts keeps its own
    place: a drag on the fallback place is the choice for the first output alone."""
    clock, session = two_outputs, two_outputs.session
    outputs = session.outputs()
    check(len(outputs) == 2, f"two outputs: {outputs}")
    first, second = sorted(outputs, key=lambda name: outputs[name][0])
    one = "The X.Org Foundation 11.0"
    both, alone, two = f"{escaped(one)}+{escaped(one + '#2')}", escaped(one), escaped(one + "#2")
    look = clock.look()
    side = clock.side(look)
    width = outputs[first][2]
    fallback, there = (width - side, 0), (width + 300, 200)
    # As an older version stored it: PosLeft and PosTop alone.
    clock.store.store({"PosLeft": there[0], "PosTop": there[1]})
    clock.start()
    clock.expect_shown(there, look, f"started on {second}", timeout=20)
    session.remove_output(second)
    clock.expect_shown(fallback, look, f"{second} away: at the top right of {first}", timeout=10)
    holds_for(lambda: clock.store.matches("Settings", {"PosLeft": there[0], "MonitorPlaces": None})
              or Seen(False, clock.store.mismatch), 2, "nothing stored while it is away")
    second = session.create_output()
    clock.expect_shown(there, look, f"an output there again ({second}): the clock back on it", timeout=10)
    clock.terminate()
    on_second = f"{both}={two}:300,200"
    clock.expect_settings(PosLeft=there[0], PosTop=there[1], MonitorPlaces=on_second)

    session.remove_output(second)
    clock.start()
    clock.expect_shown(fallback, look, f"started with {second} away: the fallback place", timeout=20)
    chosen = (fallback[0] - 300, 200)
    clock.drag(clock.bezel_point(fallback, look), chosen[0] - fallback[0], chosen[1] - fallback[1])
    clock.expect_shown(chosen, look, "dragged on the fallback place", timeout=5)
    on_first = f"{alone}={alone}:{chosen[0]},{chosen[1]}"
    clock.expect_settings(PosLeft=chosen[0], PosTop=chosen[1], MonitorPlaces=f"{on_first};{on_second}")
    second = session.create_output()
    clock.expect_shown(there, look, f"{second} there: that layout's place", timeout=10)
    session.remove_output(second)
    clock.expect_shown(chosen, look, f"{second} away: the place chosen for {first} alone", timeout=10)
    expect_close(clock, chosen, look)
    second = session.create_output()
    clock.start()
    clock.expect_shown(there, look, f"started with {second} there: its place", timeout=20)
    clock.terminate()
    clock.expect_settings(PosLeft=there[0], PosTop=there[1], MonitorPlaces=f"{on_second};{on_first}")
