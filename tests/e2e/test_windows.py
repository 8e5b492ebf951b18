"""The Windows program end to end under Wine: lumidal.exe (64-bit under wine64, or 32-bit under the
32-bit Wine loader through qemu-i386, as --wine chooses) on a virtual display of its own without
window manager or compositing manager, driven with the pointer and the keyboard (XTEST), watched
through the screen (held to the frames the program's own drawing gives, as Wine shows a layered
window there: harness/wine.py) and checked against the registry.

A prefix takes about 10 s to make: the module's tests share one, with its display; each test
starts on a bare display (checked), stores what it starts with, and ends its clock.
"""
import contextlib
import shutil
from collections import namedtuple

import pytest

from harness import evidence
from harness.waiting import check, holds_for, wait_until
from harness.wine import DESKTOP, WINE64, Wine, WindowsClock, wine_path
from harness.xsession import WIDE, XSession, png_writer
from scenarios import (CHANGED, CommonScenarios, click_through, face_answers, monitor_away_and_back, second_place,
                       start_at)

Program = namedtuple("Program", "kind exe loader probe loader_folder emulated")


@pytest.fixture(scope="module")
def program(pytestconfig, build_root):
    """The program --wine chooses, the loader that starts it and the probe of its build."""
    kind = pytestconfig.getoption("--wine")
    loader_folder = build_root / "win32/wine32-loader"
    if kind == "wine64":
        chosen = Program(kind, build_root / "win64/app/lumidal.exe", WINE64,
                         build_root / "win64/tests/e2e/url_probe.exe", loader_folder, False)
        needed = [chosen.exe, chosen.probe]
    else:
        chosen = Program(kind, build_root / "win32/app/lumidal.exe", loader_folder / "lib/wine/wine",
                         build_root / "win32/tests/e2e/url_probe.exe", loader_folder, True)
        needed = [chosen.exe, chosen.probe, chosen.loader]
    for path in needed:
        if not path.exists():
            pytest.exit(f"{path} is missing: build the {'win64' if kind == 'wine64' else 'win32'} preset first", 2)
    return chosen


@pytest.fixture(scope="module")
def suite_name(program):
    """The two programs' runs kept apart: build/e2e/test_windows-wine64/, -wine32/."""
    return f"test_windows-{program.kind}"


Desk = namedtuple("Desk", "session wine browser")


@contextlib.contextmanager
def wine_display(folder, build, program, **display):
    """A display of its own without window manager or compositing manager (of the size `display`
    may name), and a Wine prefix on it, both under the folder; both stopped at the end."""
    session = XSession(folder / "display", desktop="none", compositor=False, colour=DESKTOP,
                       test_window=build.test_window, **display)
    wine = None
    try:
        session.start()
        # The server's first pointer grab is the test's own, before any program's (see pointer_grabbed).
        session.x.pointer_grabbed()
        wine = Wine(folder / "wine", session, program.loader_folder)
        wine.start()
        yield session, wine
    finally:
        if wine:
            wine.stop()
        session.stop()


@pytest.fixture(scope="module")
def desk(program, build_root, build, suite_name):
    """The display and the prefix that the module's tests share, with the https browser registered."""
    folder = build_root / "e2e" / suite_name / "shared"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    with wine_display(folder, build, program) as (session, wine):
        yield Desk(session, wine, wine.register_browser(program.probe))


@pytest.fixture
def clock(build, desk, program, workdir):
    session = desk.session
    evidence.current().add_screen("x11", png_writer(session.x.grab))
    session.x.pointer_move(0, session.x.height - 1)
    # What the test before left: nothing on the screen, no window of Wine's shown.
    wait_until(session.bare, 5, "a bare display at the test's start")
    check(not session.x.windows(), f"no window shown at the test's start: {session.x.windows()}")
    c = WindowsClock(build, desk.wine, session, program.exe, program.loader, workdir, program.probe, program.emulated)
    yield c
    if c.running():
        c.process.stop()
        session.procs.forget(c.process)


@pytest.fixture
def wide_clock(build, program, workdir):
    """A clock on a display of WIDE size of its own, whose output the test can narrow, with a prefix
    of its own: Wine's desktop takes the display it starts on."""
    with wine_display(workdir, build, program, size=WIDE) as (session, wine):
        c = WindowsClock(build, wine, session, program.exe, program.loader, workdir, program.probe, program.emulated)
        c.pointer_away()
        yield c
        if c.running():
            c.process.stop()


class TestWindows(CommonScenarios):
    # Without a compositing manager Wine shows the face's clear disc opaque and dark (its pixels have
    # the alpha of a click): black hands vanish on it, white ones tell the zones apart.
    zone_options = {"HandColor": 2}

    @pytest.fixture(autouse=True)
    def timeouts(self, program):
        """Under emulation the program starts, draws a new size and answers several times slower."""
        if program.emulated:
            self.start_timeout, self.frame_timeout, self.size_timeout = 60, 15, 60

    def test_monitor_away_and_back(self, wide_clock, program):
        """Wine names its one monitor of the X screen by a device path of its own. The change is made
        as Windows' display settings make it (display-mode.exe): Wine 8 follows a change made with
        xrandr in EnumDisplayMonitors but tells no window of it, while one made through
        ChangeDisplaySettingsEx it applies to the X screen with RandR and announces (WM_DISPLAYCHANGE)."""
        session, wine = wide_clock.session, wide_clock.wine
        display_mode = program.probe.with_name("display-mode.exe")

        def set_size(width, height):
            session.add_screen_mode(width, height)
            wine.run([display_mode, width, height])
            wait_until(lambda: f"current {width} x {height}" in session.xrandr(), 10,
                       f"the X screen at {width}x{height}")
            session.screen_resized(width, height)
        monitor_away_and_back(wide_clock, session,
                              r"\\?\DISPLAY#Default_Monitor#0000&0000#{E6F07B5F-EE97-4A90-B076-33F57BF4EAA7}",
                              self.start_timeout, set_size)

    def test_web_page(self, clock, desk):
        """The https browser gets "https://www.quorvane.com"; the program planted beside the clock
        under that name never runs."""
        browser = desk.browser
        browser.forget()
        place = second_place(clock)
        look = start_at(clock, place)
        clock.choose(place, "Quorvane Desktop Clock", look)
        lines = wait_until(browser.command_lines, 15, "the https browser started")
        expected = f'"{wine_path(browser.program)}" "https://www.quorvane.com"'
        check(lines == [expected], f"the browser was started once, as {expected}: {lines}")
        check(not clock.planted_ran(), f"the planted program did not run: {clock.planted_ran()!r}")
        evidence.step(f"  the browser got {lines[0]}; the planted program did not run")
        clock.close(place, look)
        check(not clock.planted_ran(), f"the planted program did not run: {clock.planted_ran()!r}")

    def test_click_through_option(self, clock):
        """Click Through: a right click on the bezel opens no menu, the window taking no mouse input;
        while Ctrl is held it opens the clock's menu (the keyboard hook hears Wine's keys); another
        start turns it off (scenarios.click_through)."""

        def beneath(place, look, why):
            before = clock.visible_count()
            clock.x.pointer_move(*clock.bezel_point(place, look))
            clock.x.click(3)
            holds_for(lambda: not clock.x.pointer_grabbed() and clock.visible_count() == before, 1.5,
                      f"no menu after a right click on the bezel ({why})")
            clock.pointer_away()

        def with_ctrl(place, look):
            clock.x.key_held("Control_L", True)
            try:
                clock.open_menu(clock.bezel_point(place, look))
            finally:
                clock.x.key_held("Control_L", False)
            evidence.step("  Ctrl held: a right click opened the clock's menu")
            clock.x.key("Escape")
            wait_until(lambda: not clock.x.pointer_grabbed(), 5, "the clock's menu closed after Escape")
            beneath(place, look, "Ctrl let go")

        click_through(clock, beneath, with_ctrl)

    def test_session_end(self, clock, desk):
        """After a drag, Wine's end of the session ends the clock, which stores its place as it ends;
        the next start is at the dragged place."""
        place = second_place(clock)
        look = start_at(clock, place, **CHANGED)
        moved = (place[0] - 400, place[1] + 150)
        clock.drag(clock.bezel_point(place, look), -400, 150)
        clock.expect_shown(moved, look, "dragged", timeout=5)
        clock.expect_settings(PosLeft=moved[0], PosTop=moved[1])
        # The drag stored the place; only the session's end stores it again.
        clock.store.store({"PosLeft": place[0], "PosTop": place[1], **CHANGED})
        desk.wine.run(["wineboot", "--end-session"])
        clock.wait_end(15, "the session's end")
        clock.expect_settings(PosLeft=moved[0], PosTop=moved[1], **CHANGED)
        clock.start()
        clock.expect_shown(moved, look, "started again where it was dragged", timeout=self.start_timeout)
        clock.close(moved, look)

    def test_face_answers(self, clock):
        face_answers(clock)

    def test_faint_face_and_corner(self, clock):
        """At "80 %" and "60 %", where the disc's pixels need more alpha to take a click, the clear
        face still answers: a right click at a point of it that the artwork leaves transparent opens
        the clock's own menu, whose "60 %" is then stored, and at that level a press there drags the
        clock. A right click on a corner outside the disc reaches the desktop beneath, and no menu
        opens."""
        place = second_place(clock)
        faintest = start_at(clock, place, Transparency=4)
        point = clock.dial_point(place, faintest)
        # The server gives the pointer there to the clock's window, whose shape Wine cuts from the
        # frame's alpha (at the window's opacity).
        clock.x.pointer_move(*point)
        under = clock.x.window_under_pointer()
        clock.pointer_away()
        check(under == clock.window_at(point).xid, f"the clock's window takes the pointer at the clear point {point}")
        evidence.step(f"  the clear point {point}: the clock's window 0x{under:x} takes the pointer there")
        clock.choose(place, "Transparency/60 %", faintest, at=clock.dial_point(place, faintest))
        clock.expect_settings(Transparency=3)
        faint = clock.look(Transparency=3)
        clock.expect_shown(place, faint, '"60 %" chosen from the menu of the clear face', timeout=self.frame_timeout)
        moved = (place[0] - 250, place[1] + 150)
        clock.drag(clock.dial_point(place, faint), -250, 150)
        clock.expect_shown(moved, faint, "dragged by the clear face", timeout=5)
        clock.expect_settings(PosLeft=moved[0], PosTop=moved[1])
        corner = clock.corner_point(moved, faint)
        shown = clock.visible_count()
        clock.x.pointer_move(*corner)
        under = clock.x.window_under_pointer()
        check(under not in [w.xid for w in clock.windows()], f"at the corner {corner} the pointer is not the clock's")
        # Wine's menus hold the pointer grabbed while they are open (the date shown beside the pointer
        # is no menu).
        presses = clock.x.root_presses()
        clock.x.click(3)
        wait_until(lambda: clock.x.root_presses() > presses, 3,
                   f"the right click on the corner {corner} reaches the desktop")
        holds_for(lambda: not clock.x.pointer_grabbed(), 2, f"a right click on the corner {corner} opens no menu")
        evidence.step(f"  the corner {corner}: the pointer is the desktop's (window 0x{under:x}), the right click "
                      f"reaches it, and no menu opens")
        # Wine tells the clock of the pointer over its square, so the date may show beside it.
        clock.pointer_away()
        wait_until(lambda: clock.visible_count() <= shown, 5, "no date shown once the pointer left the corner")
        clock.close(moved, faint)
