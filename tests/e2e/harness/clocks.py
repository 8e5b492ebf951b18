"""The programs under test, one class each, with what every scenario does with a clock: start it,
find it on the screen as the program draws it, drive its menu and its drag, read its values.

  NativeX11Clock   build/native/app/lumidal on an X display of the test's own (xsession.XSession)
  WindowsClock     lumidal.exe under Wine on such a display (wine.Wine)
  WaylandClock     the native clock in a Wayland session (wayland.WaylandSession)

A clock's place is its window's top left corner on the screen. Its look (frames.Look) comes from
its options as stored, through the menu's rows (menu-probe): a transparency's whole-window alpha,
a hand colour's name, a zone's city.
"""
import datetime
import math
import signal

import numpy

from . import evidence, frames, times
from .menu import Menu
from .stores import SettingsFile
from .waiting import Seen, check, holds_for, wait_until

DEFAULTS = {"Glass": 1, "HandColor": 0, "Transparency": 1, "Size": 100, "SecondHand": 1}


class Build:
    """Where the programs and tools under test are (the native build's folder)."""

    def __init__(self, native, cache):
        self.native = native
        self.program = native / "app/lumidal"
        self.renderer = frames.Renderer(native / "tools/lumidal-render", cache / "frames")
        self.menu = Menu.of(native / "tests/e2e/menu-probe")
        self.test_window = native / "tests/e2e/test-window"
        self.virtual_input = native / "tests/e2e/virtual-input"


class Clock:
    """What every program under test has: its store, its frames and menu, the screen it is on."""

    mode = "over"            # how its screen composes the frame (frames.shown)
    skips_disabled = True    # whether its menus' keys pass over disabled items
    ignore_text = False      # whether its dial text is rasterised otherwise than by the render tool
    late = 2                 # how many seconds a frame may come after its second began
    scale = 1                # the display scale it is drawn at
    text_margin = 2          # how far beyond the render tool's dial text its own may reach

    def __init__(self, build, store, desktop, screen_size):
        # The desktop: one colour, or a picture of the whole screen (a desktop shell's wallpaper).
        desktop = desktop if isinstance(desktop, numpy.ndarray) else tuple(desktop)
        self.build, self.store, self.desktop = build, store, desktop
        self.screen_size = screen_size
        self.process = None

    # --- What it looks like ----------------------------------------------------------------------

    def look(self, **options):
        """The look of a clock with these stored options (the rest as at a first start)."""
        o = {**DEFAULTS, **options}
        menu = self.build.menu
        hands = next(m.caption for m in menu.item("HandColor").items if m.code == int(o["HandColor"]))
        alpha = next(m.value for m in menu.item("Transparency").items if m.code == int(o["Transparency"]))
        zone = o.get("TimeZone")
        city = menu.item("Time Zone/" + zone).caption if zone else None
        return frames.Look(glass=bool(int(o["Glass"])), hands=hands.lower(), alpha=alpha, scale=self.scale,
                           size=int(o["Size"]), second_hand=bool(int(o["SecondHand"])), city=city)

    def backdrop(self, place, side):
        """What the desktop shows where a clock of that side lies at the place: its colour, or that
        part of its picture."""
        if isinstance(self.desktop, numpy.ndarray):
            return self.desktop[place[1]:place[1] + side, place[0]:place[0] + side]
        return self.desktop

    def face(self, look, place, zone=None):
        side = self.side(look)
        return frames.Face(self.build.renderer, look, self.backdrop(place, side), self.mode, zone, self.ignore_text,
                           self.text_margin)

    def side(self, look):
        return self.build.renderer.frame(look, (0, 0, 0)).shape[0]

    def first_place(self, look):
        """Where a first start puts the clock: the screen's top right corner."""
        return (self.screen_size[0] - self.side(look), 0)

    def bezel_point(self, place, look):
        """A point of the bezel to press: on the middle row, 4 pixels inside the frame's rightmost
        opaque pixel."""
        frame = self.build.renderer.frame(look, (0, 0, 0))
        row = frame.shape[0] // 2
        opaque = numpy.nonzero(frame[row, :, 3] == 255)[0]
        return (place[0] + int(opaque.max()) - 4, place[1] + row)

    def dial_point(self, place, look, within=20):
        """A point of the dial's transparent interior that no hand nears for `within` seconds from
        now: on the circle at half the dial's radius, where it lies farthest from where the hands
        are and will be, and transparent in the frames of now and of `within` seconds on."""
        # The face's own transparency: the Windows program's frames give the disc an alpha of its own.
        look = look.but(hit_disc=False)
        frame = self.build.renderer.frame(look, (0, 0, 0))
        side = frame.shape[0]
        centre = side / 2
        radius = (centre - numpy.nonzero(frame[side // 2, :, 3])[0].min()) / 2
        start = times.now()
        h, m, s = times.wall_time(None, start)
        hour, minute = (h % 12) * 30 + m / 2, m * 6 + s / 10
        sweep = (s * 6 - 12, (s + within) * 6 + 12)  # the second hand's way, and its width

        def clearance(angle):
            apart = [abs((angle - hand + 180) % 360 - 180) - 20 for hand in (hour, minute)]
            ahead = (angle - sweep[0]) % 360
            apart.append(360 if ahead > sweep[1] - sweep[0] else -1)
            return min(apart)

        def transparent(frame, x, y):
            return not frame[y - 2:y + 3, x - 2:x + 3, 3].any()

        later = times.wall_time(None, start + datetime.timedelta(seconds=within))
        frames_seen = [self.build.renderer.frame(look, times.wall_time(None, start)),
                       self.build.renderer.frame(look, later)]
        for angle in sorted(range(0, 360, 10), key=clearance, reverse=True):
            x = round(centre + radius * math.sin(math.radians(angle)))
            y = round(centre - radius * math.cos(math.radians(angle)))
            if clearance(angle) > 0 and all(transparent(f, x, y) for f in frames_seen):
                return (place[0] + x, place[1] + y)
        raise AssertionError("no transparent point of the dial lies clear of the hands")

    def corner_point(self, place, look):
        """A point of the window that the frame leaves transparent: its top left corner's."""
        frame = self.build.renderer.frame(look, (0, 0, 0))
        for i in range(frame.shape[0] // 4):
            if frame[i, i, 3] == 0 and frame[i + 2, i + 2, 3] == 0:
                return (place[0] + i + 1, place[1] + i + 1)
        raise AssertionError("the frame has no transparent corner")

    # --- What the screen shows -------------------------------------------------------------------

    def grab(self, place, side):
        raise NotImplementedError

    def showing(self, place, look, zone=None, unlike=(), late=None, within=None):
        """A condition: the screen shows at the place the frame of the time now in the zone (None:
        the local time), and none of the `unlike` ones ((look, zone) pairs), which the check must
        be able to tell from it; only where `within` (a mask of the frame's pixels) is true, if
        given."""
        face = self.face(look, place, zone)
        if within is not None:
            face.mask = within if face.mask is None else face.mask & within
        others = [self.face(other, place, other_zone) for other, other_zone in unlike]
        late = self.late if late is None else late

        def condition():
            if self.process is not None and not self.running():
                raise AssertionError(f"the program ended (exit code {self.process.popen.returncode}) where it was "
                                     f"to show {look} at {place}:\n{self.output()[-2000:]}")
            before = times.now()
            area = self.grab(place, face.side)
            after = times.now()
            candidates = face.seconds_around(before, after, late)
            result, hms = face.best(area, candidates)
            if not result:
                return frames.Comparison(result.differing, result.looked_at, result.allowed,
                                         f"{look} at {place}, best at {'%02d:%02d:%02d' % hms}: ")
            for other in others:
                tell_apart(face, other, hms)
                wrong, _ = other.best(area, other.seconds_around(before, after, late))
                if wrong:
                    return frames.Comparison(0, wrong.looked_at, -1, f"it shows {other.look} as well: ")
            return result
        return condition

    def expect_shown(self, place, look, what, timeout=20, zone=None, unlike=(), late=None, within=None):
        result = wait_until(self.showing(place, look, zone, unlike, late, within), timeout, what)
        evidence.step(f"  {what}: {result}")
        return result

    def gone(self, place, look, background=None):
        """A condition: nothing of the clock shows at the place: where its frame differs from the
        background, the screen shows the background (the desktop unless told)."""
        face = self.face(look, place)
        background = tuple(background) if background else self.backdrop(place, face.side)
        expected = face.expected((10, 10, 10))
        footprint = (numpy.abs(expected.astype(int) - numpy.array(background)) > 2 * frames.TOLERANCE).any(axis=2)
        uniform = numpy.empty_like(expected)
        uniform[:, :] = background
        return lambda: frames.compare(self.grab(place, face.side), uniform, footprint, allowed_share=0.02,
                                      what=f"the clock's footprint at {place}: ")

    def expect_gone(self, place, look, what, timeout=5, background=None):
        wait_until(self.gone(place, look, background), timeout, what)
        evidence.step(f"  {what}")

    def expect_ticking(self, place, look, what, zone=None):
        """The clock at the place shows a new second within 3 s: a frame of a time after the one it
        shows now."""
        first = wait_until(self.showing(place, look, zone), 5, f"{what}: the clock at {place}")
        face = self.face(look, place, zone)
        area = self.grab(place, face.side)
        wait_until(lambda: (numpy.abs(self.grab(place, face.side).astype(int) - area) > frames.TOLERANCE).any(axis=2)
                   .sum() > 0, 3, f"{what}: a new frame within 3 s")
        self.expect_shown(place, look, f"{what}: ticking on", timeout=3, zone=zone)
        return first

    # --- The program -----------------------------------------------------------------------------

    def running(self):
        return self.process is not None and self.process.running()

    def wait_end(self, timeout, why='"Close"'):
        """The program ends within the time after `why`, with exit code 0."""
        code = self.process.wait(timeout)
        if code is None:
            evidence.shoot("still-running")
            raise AssertionError(f"the program still runs {timeout} s after {why}")
        assert code == 0, f"the program ended with exit code {code} after {why}:\n{self.output()}"
        self.process = None

    def terminate(self, number=signal.SIGTERM, why="SIGTERM"):
        self.process.signal(number)
        self.wait_end(10, why)

    def output(self):
        return self.process.output() if self.process else ""

    # --- The store -------------------------------------------------------------------------------

    def expect_settings(self, group="Settings", timeout=5, **values):
        """The store holds the values within the time (a menu command writes after its menu closed)."""
        wait_until(lambda: self.store.matches(group, values) or Seen(False, self.store.mismatch), timeout,
                   f"stored in {group}: {values}")
        evidence.step(f"  stored in {group}: {values}")

    def expect_forgotten(self, number, timeout=5):
        wait_until(lambda: not self.store.clock_stored(number), timeout, f"nothing of clock {number} stored")
        evidence.step(f"  nothing of clock {number} stored")


def tell_apart(face, other, hms):
    """Fails (as a fault of the test) when the two faces' frames at that time differ too little for
    a screen to show which of them it is."""
    difference = frames.compare(face.expected(hms), other.expected(other.wall_time(times.now())), face.mask)
    if difference.differing < 3 * difference.allowed + 20:
        raise AssertionError(f"the test cannot tell {face.look} from {other.look}: {difference}")


def expect_window_state(x, xid, has, has_not=(), hold=0.0):
    """Within 5 s the window's _NET_WM_STATE (STICKY: on every workspace) holds each of `has` and
    none of `has_not`, and still does `hold` seconds later (a window manager may take a state away
    after it showed it)."""
    def condition():
        state = x.state(xid)
        return Seen(set(has) <= state and not state & set(has_not),
                    f"state {sorted(state)}, type {x.window_type(xid)}")
    seen = wait_until(condition, 5, f"the clock window's state has {sorted(has)} and not {sorted(has_not)}")
    if hold:
        holds_for(condition, hold, f"the clock window's state keeps {sorted(has)} and not {sorted(has_not)}")
    evidence.step(f"  {seen}")
    return seen


class X11Clock(Clock):
    """A clock on an X display: its windows, the pointer and the keyboard through XTEST."""

    def __init__(self, build, store, session):
        super().__init__(build, store, session.colour, (session.x.width, session.x.height))
        self.session = session
        self.x = session.x
        # The windows of the desktop alone, before any clock: what a clock adds is counted from it.
        self.bare_count = self.visible_count()

    def grab(self, place, side):
        return self.x.grab(place[0], place[1], side, side)

    def windows(self):
        """The clock windows shown (their text is "Lumidal")."""
        return self.x.windows(name="Lumidal")

    def window(self, timeout=10):
        return wait_until(lambda: (self.windows() or [None])[0], timeout, "a clock window shown")

    def visible_count(self):
        return len(self.x.windows())

    def pointer_away(self):
        """The pointer to the bottom left corner, off every clock (resting on one, it has the date
        shown)."""
        self.x.pointer_move(0, self.screen_size[1] - 1)

    def drag(self, start, dx, dy, steps=10):
        x, y = start
        self.x.pointer_move(x, y)
        self.x.button(1, True)
        for i in range(1, steps + 1):
            self.x.pointer_move(x + dx * i // steps, y + dy * i // steps)
        self.x.button(1, False)
        self.pointer_away()

    def open_menu(self, point):
        """A right click at the point; the number of windows shown before it."""
        before = self.visible_count()
        self.x.pointer_move(*point)
        self.x.click(3)
        wait_until(lambda: self.visible_count() > before, 3, f"a menu opened by a right click at {point}")
        return before

    def choose(self, place, path, look=None, number=1, count=1, at=None):
        """Chooses the menu item of the path (menu.Menu.path) on the clock at the place: a right
        click on its bezel (or at the point `at`), then the keys. `number` is the clock's number,
        `count` the program's clocks, which enable Remove Clock and New Clock."""
        look = look or self.look()
        enabled = {"Remove Clock": number != 1, "New Clock": count < 12}
        keys = self.build.menu.keys(path, self.skips_disabled, enabled)
        before = self.open_menu(at or self.bezel_point(place, look))
        level = 1
        for key in keys:
            if key == "Right":
                self.x.key(key)
                level += 1
                wait_until(lambda: self.visible_count() >= before + level, 3, f"submenu {level - 1} of {path}")
            else:
                self.x.key(key)
        evidence.shoot("menu-" + path)
        # Off the clock once the menu has its key (a pointer leaving an open menu unselects its item).
        self.pointer_away()
        after = before + (self.windows_per_clock if path == "New Clock" else 0)
        wait_until(lambda: self.visible_count() <= after, 5, f"the menu closed after {path!r}")
        evidence.step(f"  chose {path!r}")

    windows_per_clock = 1

    def expect_state(self, has, has_not=(), hold=0.0, window=None):
        return expect_window_state(self.x, (window or self.window()).xid, has, has_not, hold)

    def close(self, place, look=None, timeout=10):
        self.choose(place, "Close", look)
        self.wait_end(timeout)


class NativeX11Clock(X11Clock):
    def __init__(self, build, session, workdir):
        self.config = workdir / "config"
        super().__init__(build, SettingsFile(self.config / "lumidal/settings.ini"), session)
        self.workdir = workdir
        self.log = workdir / "clock.log"
        (workdir / "data/applications").mkdir(parents=True, exist_ok=True)
        # The clock's own folders; no session bus (GLib would start one, and leave it running), no
        # accessibility bridge.
        self.env = {**session.env, "XDG_CONFIG_HOME": str(self.config), "XDG_DATA_HOME": str(workdir / "data"),
                    "XDG_DATA_DIRS": "/usr/share", "DBUS_SESSION_BUS_ADDRESS": "disabled:", "NO_AT_BRIDGE": "1",
                    "GDK_BACKEND": "x11"}

    def start(self, argv_prefix=(), env=None):
        self.process = self.session.procs.start("clock", [*argv_prefix, self.build.program],
                                                env={**self.env, **(env or {})}, log=self.log)
        return self.process

    def output(self):
        return self.log.read_text(errors="replace") if self.log.exists() else ""

    def dismiss_error_box(self, value):
        """The start's error box, captioned with the application's title, says what the store says
        of a value of the wrong type; Return closes it."""
        box = wait_until(lambda: (self.x.windows(name="Quorvane Desktop Clock") or [None])[0], 20,
                         'an error box captioned "Quorvane Desktop Clock"')
        evidence.shoot("error-box")
        message = f"lumidal: Ungültiger Datentyp für '{value}'"
        check(message in self.output().splitlines(), f"the message is {message!r}: {self.output()!r}")
        self.x.activate(box.xid)
        wait_until(lambda: self.x.active_window() == box.xid, 5, "the error box active")
        self.x.key("Return")
        wait_until(lambda: not self.x.viewable(box.xid), 5, "Return closed the error box")
