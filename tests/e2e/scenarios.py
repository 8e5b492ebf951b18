"""The scenarios every program under test runs alike, written once against the Clock interface
(harness/clocks.py). A program's test class inherits them and gives the fixture `clock`; where a
program shows more (its window's hints, its wakeups), its class extends the step.

Each scenario starts its own clock on a desktop of its own and ends it.
"""
from harness import times
from harness.waiting import Seen, check, holds_for, wait_until

# The options changed from the defaults (no glass, StayOnTop, white hands, "60 %"), as scenarios
# store them to start with.
CHANGED = {"Glass": 0, "StayOnTop": 1, "OnDesktop": 0, "HandColor": 2, "Transparency": 3}


def start_at(clock, place, **options):
    """Stores the place (and the options) alone, starts the clock, waits until it shows there."""
    clock.store.store({"PosLeft": place[0], "PosTop": place[1], **options})
    clock.start()
    look = clock.look(**options)
    clock.expect_shown(place, look, f"started at {place}")
    return look


def second_place(clock):
    """Where scenarios put a clock they start away from the first-run place."""
    x0, _ = clock.first_place(clock.look())
    return (x0 - 300, 200)


def expect_close(clock, place, look):
    """"Close" ends the program with status 0; it has stored its place, and it is gone."""
    clock.close(place, look)
    clock.expect_settings(PosLeft=place[0], PosTop=place[1])
    clock.expect_gone(place, look, "gone after Close", timeout=1)


def face_answers(clock):
    """The whole dial answers the pointer: a right click at a point of it that the face leaves
    transparent opens the clock's own menu (its Glass Effect is stored), and a drag from such a
    point moves the clock."""
    place = second_place(clock)
    look = start_at(clock, place)
    clock.choose(place, "Options/Glass Effect", look, at=clock.dial_point(place, look))
    clock.expect_settings(Glass=0)
    look = look.but(glass=False)
    moved = (place[0] - 200, place[1] + 100)
    clock.drag(clock.dial_point(place, look), -200, 100)
    clock.expect_shown(moved, look, "dragged by a transparent point of its dial", timeout=5)
    expect_close(clock, moved, look)


def another_start(clock):
    """Starts the program again while the clock runs: that start ends within 10 s, having asked the
    running one for its clocks."""
    first = clock.process
    clock.start()
    clock.wait_end(10, "a second start")
    clock.process = first


def click_through(clock, beneath, while_through=None):
    """Click Through: a right click on the bezel reaches what lies beneath, not the clock
    (`beneath(place, look, why)` checks that, as the platform shows it), and `while_through(place, look)`
    checks more while it is on; another start of the program turns it off, stored, and the bezel
    answers again."""
    place = second_place(clock)
    look = start_at(clock, place)
    clock.choose(place, "Options/Click Through", look)
    clock.expect_settings(ClickThrough=1)
    beneath(place, look, "Click Through on")
    if while_through:
        while_through(place, look)
    another_start(clock)
    clock.expect_settings(ClickThrough=0)
    clock.expect_ticking(place, look, "in view after another start")
    clock.choose(place, "Options/Glass Effect", look)
    clock.expect_settings(Glass=0)
    clock.close(place, look.but(glass=False))


def first_start_below_a_panel(clock, session, rows, timeout):
    """A panel along the screen's top edge, its rows reserved: the first start shows the clock at the
    top right of the work area the window manager leaves, below the panel, and stores that place."""
    session.windows.open((40, 40, 40), panel=rows)
    wait_until(lambda: (session.x.root_property("_NET_WORKAREA") or [0, 0])[1] == rows, 10,
               f"a work area that begins {rows} rows down")
    clock.store.store()
    clock.start()
    look = clock.look()
    place = (clock.first_place(look)[0], rows)
    clock.expect_shown(place, look, "the first start at the work area's top right, below the panel", timeout=timeout)
    expect_close(clock, place, look)


class CommonScenarios:
    # How long a start may take to show the clock, a frame to follow a menu command.
    start_timeout = 20
    frame_timeout = 6
    size_timeout = 20
    # The zones the zone scenarios choose among (each a "Time Zone/<zone>" item of the menu).
    zones = times.CANDIDATES
    # The options the zone scenarios store to start with, so that the screen tells one zone's hands
    # from another's (none unless a program's test says).
    zone_options = {}

    def first_start(self, clock):
        """Nothing stored: the clock at the top right, glass, black hands, "20 %", ticking; the
        defaults stored."""
        clock.store.store()
        clock.start()
        look = clock.look()
        place = clock.first_place(look)
        self.while_fading_in(clock, place, look)
        clock.expect_shown(place, look, "the first start at the top right, glass, black hands, 20 %",
                           timeout=self.start_timeout)
        clock.expect_ticking(place, look, "after the start")
        clock.expect_settings(HandColor=0, Transparency=1, StayOnTop=0, OnDesktop=1, Glass=None, PosLeft=None,
                              PosTop=None)
        return place, look

    def while_fading_in(self, clock, place, look):
        """What a program's test sees of the clock as it appears; nothing unless it says."""

    def test_first_start(self, clock):
        place, look = self.first_start(clock)
        clock.close(place, look)

    def test_drag(self, clock):
        """A drag with the left button moves the clock and stores its place."""
        clock.store.store()
        clock.start()
        look = clock.look()
        place = clock.first_place(look)
        clock.expect_shown(place, look, "started", timeout=self.start_timeout)
        moved = (place[0] - 300, place[1] + 200)
        clock.drag(clock.bezel_point(place, look), -300, 200)
        clock.expect_shown(moved, look, "dragged", timeout=5)
        clock.expect_gone(place, look, "no longer at the old place")
        clock.expect_settings(PosLeft=moved[0], PosTop=moved[1])
        clock.close(moved, look)

    def menu_options(self, clock, place):
        """Glass Effect off, "60 %", White, StayOnTop: each shown and stored. Returns the look."""
        look = start_at(clock, place)
        clock.choose(place, "Options/Glass Effect", look)
        clock.expect_settings(Glass=0)
        no_glass = look.but(glass=False)
        clock.expect_shown(place, no_glass, "Glass Effect off: the glass gone", timeout=self.frame_timeout,
                           unlike=[(look, None)])
        clock.choose(place, "Transparency/60 %", no_glass)
        clock.expect_settings(Transparency=3)
        faint = clock.look(Glass=0, Transparency=3)
        clock.expect_shown(place, faint, '"60 %": the whole clock fainter', timeout=self.frame_timeout,
                           unlike=[(no_glass, None)])
        clock.choose(place, "HandColor/White", faint)
        clock.expect_settings(HandColor=2)
        white = clock.look(Glass=0, Transparency=3, HandColor=2)
        clock.expect_shown(place, white, "white hands", timeout=self.frame_timeout, unlike=[(faint, None)])
        clock.choose(place, "Options/StayOnTop", white)
        clock.expect_settings(StayOnTop=1, OnDesktop=0)
        clock.expect_ticking(place, white, 'after "StayOnTop", where it was')
        return white

    def test_menu_options(self, clock):
        place = second_place(clock)
        look = self.menu_options(clock, place)
        clock.close(place, look)

    def restart(self, clock):
        """With a place and changed options stored, the clock starts there with them; Close ends
        it; the next start brings both back, on the screen and in the store. The clock runs at the
        end."""
        place = second_place(clock)
        clock.store.store({"PosLeft": place[0], "PosTop": place[1], **CHANGED})
        look = clock.look(**CHANGED)
        clock.start()
        clock.expect_shown(place, look, "at its stored place with its stored options", timeout=self.start_timeout)
        expect_close(clock, place, look)
        clock.start()
        clock.expect_shown(place, look, "started again: the place and the options come back",
                           timeout=self.start_timeout)
        clock.expect_settings(PosLeft=place[0], PosTop=place[1], **CHANGED)
        return place, look

    def test_restart(self, clock):
        place, look = self.restart(clock)
        clock.close(place, look)

    def test_one_clock(self, clock):
        """A second start while the clock runs ends at once with status 0 and leaves one clock,
        ticking."""
        place = second_place(clock)
        look = start_at(clock, place)
        another_start(clock)
        check(clock.running(), "the running clock goes on after a second start")
        # The running clock comes into view: one clock window once it shows again (a clock lifted out
        # of the desktop may be out of sight for a moment under emulation).
        shown = wait_until(lambda: len(clock.windows()), 5, "a clock window shown after a second start")
        check(shown == 1, f"one clock window after a second start, not {shown}")
        clock.expect_ticking(place, look, "after a second start")
        clock.close(place, look)

    def test_wrong_type(self, clock):
        """Glass stored as a value of the wrong type: the start says so in an error box and the clock
        still starts, the options after Glass at their design-time values; Glass Effect stores the
        value afresh, of the right type."""
        place = second_place(clock)
        wrong = clock.store.wrong_glass
        stored = {"PosLeft": place[0], "PosTop": place[1], "Glass": wrong, "StayOnTop": 1, "OnDesktop": 0,
                  "HandColor": 2, "Transparency": 3}
        clock.store.store(stored)
        clock.start()
        clock.dismiss_error_box("Glass")
        # The place was read before Glass; the rest keeps the form's values: glass off, black hands,
        # "20 %"; the fade ends at that level, so that the clock and its menu can be reached.
        look = clock.look(Glass=0)
        clock.expect_shown(place, look, "the clock still starts, with the design-time options",
                           timeout=self.start_timeout)
        clock.expect_settings(Glass=wrong, StayOnTop=0, OnDesktop=1, HandColor=2, Transparency=3)
        clock.choose(place, "Options/Glass Effect", look)
        clock.expect_settings(Glass=1)
        glass = clock.look()
        clock.expect_shown(place, glass, "Glass Effect turns the glass on", timeout=self.frame_timeout)
        clock.close(place, glass)
        clock.expect_settings(PosLeft=place[0], PosTop=place[1], Glass=1)

    def off_screen(self, clock):
        """A stored place on no monitor: the clock starts at the top right corner instead."""
        clock.store.store({"PosLeft": 5000, "PosTop": 3000, "Transparency": 3})
        look = clock.look(Transparency=3)
        place = clock.first_place(look)
        clock.start()
        clock.expect_shown(place, look, "a place on no monitor: at the top right corner instead",
                           timeout=self.start_timeout)
        return place, look

    def test_off_screen(self, clock):
        """The top right is a fallback place: Close stores nothing of it, the stored place stays."""
        place, look = self.off_screen(clock)
        clock.close(place, look)
        clock.expect_settings(PosLeft=5000, PosTop=3000)
        clock.expect_gone(place, look, "gone after Close", timeout=1)

    def test_sizes(self, clock):
        """Each size from the menu: drawn afresh at round(196 x size), its top left corner in place, and
        stored."""
        place = (300, 200)
        look = start_at(clock, place)
        for item in clock.build.menu.item("Size").items[::-1] + [clock.build.menu.item("Size/100 %")]:
            if item.code == look.size:
                continue
            clock.choose(place, "Size/" + item.caption, look)
            look = clock.look(Size=item.code)
            clock.expect_shown(place, look, f"{item.caption}: {clock.side(look)} pixels a side at {place}",
                               timeout=self.size_timeout)
            clock.expect_settings(Size=item.code)
        clock.close(place, look)

    def test_locked(self, clock):
        """Lock Position: a drag moves neither the clock nor its stored place; chosen again, the lock
        is gone."""
        place = (300, 200)
        look = start_at(clock, place)
        clock.choose(place, "Options/Lock Position", look)
        clock.expect_settings(LockPosition=1)
        clock.drag(clock.bezel_point(place, look), -300, 200)
        holds_for(clock.showing(place, look), 1, "a drag while locked leaves the clock where it is")
        clock.expect_settings(PosLeft=place[0], PosTop=place[1])
        clock.choose(place, "Options/Lock Position", look)
        clock.expect_settings(LockPosition=0)
        clock.close(place, look)

    def no_second_hand(self, clock, place):
        """Second Hand off: the frames without it, for several seconds."""
        look = start_at(clock, place)
        clock.choose(place, "Options/Second Hand", look)
        clock.expect_settings(SecondHand=0)
        plain = clock.look(SecondHand=0)
        clock.expect_shown(place, plain, "no second hand", timeout=self.frame_timeout, unlike=[(look, None)])
        holds_for(clock.showing(place, plain, unlike=[(look, None)]), 3, "no second hand for 3 s")
        return plain

    def test_second_hand(self, clock):
        place = (300, 200)
        look = self.no_second_hand(clock, place)
        clock.close(place, look)

    def test_zone_menu(self, clock):
        """Time Zone from the menu: the hands at the zone's time at once, stored; another zone from
        another region's submenu, the same; again at the next start; Local stores the local time."""
        now = times.now()
        first = times.zone_apart(self.zones, [None], now)
        second = times.zone_apart([z for z in self.zones if z.split("/")[0] != first.split("/")[0]],
                                  [None, first], now)
        assert first and second, "no two zones of the menu apart from each other and from the local time"
        place = (300, 200)
        local = start_at(clock, place, **self.zone_options)
        clock.choose(place, "Time Zone/" + first, local)
        clock.expect_settings(TimeZone=first)
        clock.expect_shown(place, clock.look(TimeZone=first, **self.zone_options), f"the time in {first}",
                           timeout=self.frame_timeout, zone=first, unlike=[(local, None)])
        clock.choose(place, "Time Zone/" + second, local)
        clock.expect_settings(TimeZone=second)
        zoned = clock.look(TimeZone=second, **self.zone_options)
        clock.expect_shown(place, zoned, f"the time in {second}", timeout=self.frame_timeout, zone=second,
                           unlike=[(clock.look(TimeZone=first, **self.zone_options), first)])
        clock.close(place, zoned)
        clock.start()
        clock.expect_shown(place, zoned, f"started again: the time in {second}", timeout=self.start_timeout,
                           zone=second, unlike=[(local, None)])
        clock.choose(place, "Time Zone/Local", zoned)
        clock.expect_settings(TimeZone="")
        clock.expect_shown(place, local, "Local: the local time", timeout=self.frame_timeout)
        clock.close(place, local)

    def test_several_clocks(self, clock):
        """New Clock beside the first (to its left), in the local time, its values stored under its
        number; its own Time Zone; Close and a new start show both, each with its zone; Remove
        Clock forgets the second, and the next start shows the first alone."""
        zone = times.zone_apart(self.zones, [None], times.now())
        place = (600, 200)
        look = start_at(clock, place, **self.zone_options)
        clock.windows_per_clock = clock.visible_count() - clock.bare_count
        left = (place[0] - clock.side(look), place[1])
        clock.choose(place, "New Clock", look)
        clock.expect_shown(left, look, "a second clock beside the first", timeout=self.start_timeout)
        clock.expect_settings("Clock2", PosLeft=left[0], PosTop=left[1], TimeZone="",
                              HandColor=self.zone_options.get("HandColor", 0), Transparency=1)
        clock.choose(left, "Time Zone/" + zone, look, number=2, count=2)
        clock.expect_settings("Clock2", TimeZone=zone)
        zoned = clock.look(TimeZone=zone, **self.zone_options)
        clock.expect_shown(left, zoned, f"the second clock in {zone}", timeout=self.frame_timeout, zone=zone,
                           unlike=[(look, None)])
        clock.expect_shown(place, look, "the first clock as it was", timeout=1)
        clock.expect_settings(TimeZone=None)
        clock.close(place, look)
        clock.start()
        clock.expect_shown(place, look, "started again: the first clock", timeout=self.start_timeout)
        clock.expect_shown(left, zoned, f"started again: the second clock, in {zone}", timeout=self.start_timeout,
                           zone=zone)
        clock.choose(left, "Remove Clock", zoned, number=2, count=2)
        clock.expect_gone(left, zoned, "Remove Clock takes the second clock away")
        clock.expect_forgotten(2)
        clock.expect_ticking(place, look, "the first clock after Remove Clock on the other")
        clock.close(place, look)
        clock.start()
        clock.expect_shown(place, look, "the next start: the first clock", timeout=self.start_timeout)
        holds_for(clock.gone(left, zoned), 2, "the removed clock does not come back")
        clock.close(place, look)


def escaped(identity):
    """A monitor's identity as MonitorPlaces holds it: every byte but A-Z, a-z, 0-9, ".", "_" and "-"
    as %XX."""
    plain = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-")
    return "".join(chr(b) if b in plain else "%%%02X" % b for b in identity.encode())


def monitor_away_and_back(clock, session, identity, start_timeout, set_size=None):
    """On a screen of WIDE size, whose one output the test narrows to SIZE and widens again while
    the clock runs (a monitor that loses its right half and gets it back): a clock in the right half
    shows at the top right of what is left while the half is away, its stored place unchanged, and
    is back there once the half is back; a drag on the fallback place is a new choice, and stays;
    starts with the screen narrow show the fallback place, with it wide the stored place. `set_size`
    makes the change (the session's xrandr unless given)."""
    wide, narrow = session.size, (session.size[0] // 2, session.size[1])
    look = clock.look(Transparency=3)
    side = clock.side(look)
    fallback = (narrow[0] - side, 0)
    right = (narrow[0] + 420, 250)

    def stored(place):
        return {"PosLeft": place[0], "PosTop": place[1],
                "MonitorPlaces": f"{escaped(identity)}={escaped(identity)}:{place[0]},{place[1]}"}

    def resize(size):
        (set_size or session.set_screen_size)(*size)
        clock.screen_size = size

    # As an older version stored it: PosLeft and PosTop alone. A drag stores the place on its monitor.
    start = (right[0] - 200, right[1] - 50)
    clock.store.store({"PosLeft": start[0], "PosTop": start[1], "Transparency": 3})
    clock.start()
    clock.expect_shown(start, look, "started in the right half", timeout=start_timeout)
    clock.drag(clock.bezel_point(start, look), right[0] - start[0], right[1] - start[1])
    clock.expect_shown(right, look, "dragged within the right half", timeout=5)
    clock.expect_settings(**stored(right))

    resize(narrow)
    clock.expect_shown(fallback, look, "the right half away: at the top right of what is left", timeout=10)
    # Past the window manager's settled moves (300 ms) and any store of them.
    holds_for(lambda: clock.store.matches("Settings", stored(right)) or Seen(False, clock.store.mismatch), 2,
              "the stored place stays while its half is away")
    resize(wide)
    clock.expect_shown(right, look, "the right half back: the clock back at its place", timeout=10)
    clock.expect_settings(**stored(right))

    resize(narrow)
    clock.expect_shown(fallback, look, "the right half away again: the fallback place", timeout=10)
    chosen = (fallback[0] - 400, fallback[1] + 300)
    clock.drag(clock.bezel_point(fallback, look), chosen[0] - fallback[0], chosen[1] - fallback[1])
    clock.expect_shown(chosen, look, "dragged on the fallback place", timeout=5)
    clock.expect_settings(**stored(chosen))
    resize(wide)
    holds_for(clock.showing(chosen, look), 2, "the right half back: the dragged place is the choice, and stays")
    clock.expect_settings(**stored(chosen))

    clock.drag(clock.bezel_point(chosen, look), right[0] - chosen[0], right[1] - chosen[1])
    clock.expect_shown(right, look, "dragged back into the right half", timeout=5)
    clock.expect_settings(**stored(right))
    expect_close(clock, right, look)

    resize(narrow)
    clock.start()
    clock.expect_shown(fallback, look, "started with the right half away: the fallback place", timeout=start_timeout)
    clock.close(fallback, look)
    clock.expect_settings(**stored(right))
    resize(wide)
    clock.start()
    clock.expect_shown(right, look, "started with the right half there: its place", timeout=start_timeout)
    clock.close(right, look)
    clock.expect_settings(**stored(right))
