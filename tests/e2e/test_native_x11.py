"""The native clock end to end on X11: build/native/app/lumidal on a virtual display of the test's
own, by default with openbox and xcompmgr, driven with the pointer and the keyboard (XTEST), watched
through the screen (held to the frames the program's own drawing gives), its windows' properties
and its settings file.

The compositing manager lays each premultiplied pixel of the clock over the desktop, as Windows
does: pixels of alpha 0 add their colour (so the glass shows), translucent ones let the desktop
through. The desktop is grey (128, 128, 128), as xcompmgr paints it without a root image.
"""
import shutil
import signal
import time
from pathlib import Path

import pytest

from conftest import ready, root_only, started
from harness import evidence, frames, times
from harness.clocks import NativeX11Clock
from harness.waiting import check, holds_for, wait_until
from harness.xsession import WIDE, XSession
from scenarios import (CHANGED, CommonScenarios, click_through, face_answers, first_start_below_a_panel,
                       monitor_away_and_back, second_place, start_at)

DESKTOPS = ["openbox", "xfwm4", "mutter", "kwin"]


@pytest.fixture
def desktop(request):
    return getattr(request, "param", "openbox")


@pytest.fixture
def session(desktop, workdir, build):
    yield from started(XSession(workdir / "display", desktop=desktop.removesuffix("-no-compositor"),
                                compositor=not desktop.endswith("-no-compositor"), test_window=build.test_window))


@pytest.fixture
def clock(build, session, workdir):
    yield from ready(NativeX11Clock(build, session, workdir))


@pytest.fixture
def wide_clock(build, workdir):
    """A clock on a display of WIDE size (openbox and xcompmgr), whose output the test can narrow."""
    for session in started(XSession(workdir / "display", size=WIDE, test_window=build.test_window)):
        yield from ready(NativeX11Clock(build, session, workdir))


def wakeups(pid):
    """The process's voluntary context switches so far, as the kernel counts them."""
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("voluntary_ctxt_switches"):
            return int(line.split()[1])
    raise AssertionError(f"no context switches of process {pid}")


def cpu_ms(pid):
    return int(Path(f"/proc/{pid}/schedstat").read_text().split()[0]) // 1_000_000


def expect_quiet(clock, seconds, why):
    """The clock's process neither wakes up nor draws in that time, counted once it has taken what
    the change brought (the window manager's last events of the hide, a new active window): within
    10 s, 2 s without a wakeup."""
    def settled():
        first = wakeups(clock.process.pid)
        time.sleep(2)
        return wakeups(clock.process.pid) == first
    wait_until(settled, 10, f"{why}: the clock settles", interval=0)
    before, cpu = wakeups(clock.process.pid), cpu_ms(clock.process.pid)
    holds_for(lambda: wakeups(clock.process.pid) == before, seconds, f"{why}: no wakeup of the clock", interval=0.5)
    evidence.step(f"  {why}: no wakeup in {seconds} s, {cpu_ms(clock.process.pid) - cpu} ms of processor time")


class TestNativeX11(CommonScenarios):
    def test_monitor_away_and_back(self, wide_clock):
        """Xvfb's one RandR output is "screen", with no EDID: the monitor's identity."""
        monitor_away_and_back(wide_clock, wide_clock.session, "screen", self.start_timeout)

    def test_first_start(self, clock):
        """Nothing stored: fades in at the top right, glass, black hands; below the windows, on every
        workspace, no taskbar or pager entry, unfocused; says nothing of a compositing manager."""
        place, look = self.first_start(clock)
        clock.expect_state({"SKIP_TASKBAR", "SKIP_PAGER", "BELOW", "STICKY"}, {"ABOVE"})
        check(clock.x.active_window() != clock.window().xid, "the clock did not take the focus")
        check("compositing" not in clock.output(), f"nothing said of compositing: {clock.output()!r}")
        clock.close(place, look)

    def while_fading_in(self, clock, place, look):
        """The clock appears at the place and fades in: captures of its area, taken from its first
        pixel on, see it at opacities well below its own before they see it at its own."""
        side = clock.side(look)
        renderer = clock.build.renderer
        desktop = clock.backdrop(place, side)
        wait_until(lambda: (clock.grab(place, side) != desktop).any(), 20, f"something shows at {place}")
        seen = []

        def faded_in():
            seen.append(frames.seen_alpha(clock.grab(place, side), renderer, look, desktop))
            return seen[-1] is not None and seen[-1] >= look.alpha - 3
        wait_until(faded_in, 10, f"faded in to {look.alpha}", interval=0.02)
        on_the_way = sorted({round(a) for a in seen if a is not None and 5 < a < look.alpha - 20})
        check(on_the_way, f"a capture caught the fade-in below {look.alpha} (opacities seen: {seen})")
        evidence.step(f"  faded in to {round(seen[-1])}, opacities seen on the way: {on_the_way}")

    def test_face_answers(self, clock):
        face_answers(clock)

    def test_shape_stays(self, clock):
        """Its hands alone moving, the clock sends the X server no shape: no ShapeNotify of its
        window in 30 s, while it ticks."""
        place = second_place(clock)
        look = start_at(clock, place)
        shapes = clock.x.shape_notifies(clock.window().xid, 30)
        check(not shapes, f"no shape sent in 30 s (got {len(shapes)}: {shapes[:3]})")
        clock.expect_ticking(place, look, "ticking all the while")
        clock.close(place, look)

    def desktop_answers(self, clock, point, why):
        """A right click at the point goes to the desktop beneath: openbox's menu opens, none of the
        clock's; Escape closes it."""
        before = clock.visible_count()
        clock.x.pointer_move(*point)
        clock.x.click(3)
        wait_until(lambda: clock.visible_count() > before, 3, f"the desktop's menu opened ({why})")
        holds_for(lambda: len(clock.x.windows(klass="Lumidal")) == 1, 1, f"no menu of the clock's opened ({why})")
        clock.x.key("Escape")
        wait_until(lambda: clock.visible_count() <= before, 5, "the desktop's menu closed after Escape")
        clock.pointer_away()
        evidence.step(f"  a right click on the clock went to the desktop ({why})")

    def test_click_through_option(self, clock):
        """Click Through: a right click on the bezel goes to the desktop; while Ctrl is held the
        clock's own menu opens; another start turns Click Through off (scenarios.click_through)."""

        def with_ctrl(place, look):
            bezel = clock.bezel_point(place, look)
            before = clock.visible_count()
            clock.x.key_held("Control_L", True)
            try:
                clock.x.pointer_move(*bezel)
                clock.x.click(3)
                wait_until(lambda: len(clock.x.windows(klass="Lumidal")) == 2, 3,
                           "the clock's menu opened with Ctrl held")
            finally:
                clock.x.key_held("Control_L", False)
            evidence.step("  Ctrl held: a right click opened the clock's menu")
            clock.x.key("Escape")
            wait_until(lambda: clock.visible_count() <= before, 5, "the clock's menu closed after Escape")
            self.desktop_answers(clock, bezel, "Ctrl let go")

        click_through(clock, lambda place, look, why: self.desktop_answers(clock, clock.bezel_point(place, look), why),
                      with_ctrl)

    def test_click_through(self, clock):
        """A right click on a transparent corner goes to the desktop: openbox answers it with its
        own menu, and the clock opens none."""
        clock.store.store()
        clock.start()
        look = clock.look()
        place = clock.first_place(look)
        clock.expect_shown(place, look, "started")
        before = clock.visible_count()
        clock.x.pointer_move(*clock.corner_point(place, look))
        clock.x.click(3)
        wait_until(lambda: clock.visible_count() > before, 3, "the desktop's menu opened")
        holds_for(lambda: len(clock.x.windows(klass="Lumidal")) == 1, 1, "no menu of the clock's opened")
        clock.x.key("Escape")
        wait_until(lambda: clock.visible_count() <= before, 5, "the desktop's menu closed after Escape")
        clock.close(place, look)

    def test_menu_options(self, clock):
        """Glass Effect (brighter with it), 60 %, White, StayOnTop and OnDesktop: shown and stored."""
        place = second_place(clock)
        white = self.menu_options(clock, place)
        clock.expect_state({"ABOVE"}, {"BELOW", "STICKY"})
        clock.choose(place, "Options/OnDesktop", white)
        clock.expect_settings(StayOnTop=0, OnDesktop=1)
        clock.expect_state({"BELOW", "STICKY"}, {"ABOVE"})
        clock.choose(place, "Options/StayOnTop", white)
        clock.expect_settings(StayOnTop=1, OnDesktop=0)
        clock.expect_state({"ABOVE"}, {"BELOW", "STICKY"})
        clock.close(place, white)

    def test_autostart(self, clock):
        """Autostart writes the XDG autostart entry that starts this program, and removes it."""
        entry = clock.config / "autostart/lumidal.desktop"
        place = second_place(clock)
        look = start_at(clock, place)
        clock.choose(place, "Options/Autostart", look)
        wait_until(entry.exists, 5, f"an autostart entry at {entry}")
        check(f'Exec="{clock.build.program}"' in entry.read_text().splitlines(),
              f"the entry starts {clock.build.program}: {entry.read_text()!r}")
        clock.choose(place, "Options/Autostart", look)
        wait_until(lambda: not entry.exists(), 5, "the autostart entry removed")
        clock.close(place, look)

    def test_web_page(self, clock, workdir):
        """The default browser gets https://www.quorvane.com."""
        ran = workdir / "browser.ran"
        browser = workdir / "browser.sh"
        browser.write_text(f'#!/bin/sh\nprintf \'%s\\n\' "$@" >"{ran}"\n')
        browser.chmod(0o755)
        (workdir / "data/applications/e2e-browser.desktop").write_text(
            f"[Desktop Entry]\nType=Application\nName=Browser\nExec={browser} %u\nMimeType=x-scheme-handler/https;\n")
        clock.config.mkdir(parents=True, exist_ok=True)
        (clock.config / "mimeapps.list").write_text(
            "[Default Applications]\nx-scheme-handler/https=e2e-browser.desktop\n")
        place = second_place(clock)
        look = start_at(clock, place)
        clock.choose(place, "Quorvane Desktop Clock", look)
        wait_until(lambda: ran.exists() and ran.read_text(), 10, "the default browser started")
        check(ran.read_text() == "https://www.quorvane.com\n", f"the browser was given {ran.read_text()!r}")
        clock.close(place, look)

    def test_restart(self, clock):
        place, look = self.restart(clock)
        clock.expect_state({"ABOVE"}, {"BELOW", "STICKY"})
        clock.close(place, look)

    def test_session_end(self, clock):
        """A move by the window manager is stored at once, and the place again at SIGTERM, whatever
        the file says meanwhile."""
        place = second_place(clock)
        look = start_at(clock, place, **CHANGED)
        clock.x.move(clock.window().xid, 100, 150)
        clock.expect_shown((100, 150), look, "moved by the window manager", timeout=5)
        clock.expect_settings(PosLeft=100, PosTop=150)
        clock.store.store({"PosLeft": place[0], "PosTop": place[1], **CHANGED})
        clock.terminate(signal.SIGTERM, "SIGTERM")
        clock.expect_settings(PosLeft=100, PosTop=150)

    @pytest.mark.parametrize("desktop", ["openbox-no-compositor"], indirect=True)
    def test_no_compositor(self, clock):
        """No compositing manager: the clock as its shape, said once on standard error; SIGINT stores
        its place."""
        clock.mode = "shaped"
        place = second_place(clock)
        start_at(clock, place, Transparency=3)
        said = [line for line in clock.output().splitlines() if "no compositing manager" in line]
        check(len(said) == 1, f"the missing compositing manager said once: {clock.output()!r}")
        # Only the signal's store can write the place now.
        clock.store.store({"Transparency": 3})
        clock.terminate(signal.SIGINT, "SIGINT")
        clock.expect_settings(PosLeft=place[0], PosTop=place[1])

    def window_side(self, clock, side, when):
        wait_until(lambda: clock.windows() and clock.windows()[0].width == side == clock.windows()[0].height, 20,
                   f"{when}: the clock's window {side} x {side}")
        evidence.step(f"  {when}: {clock.windows()[0]}")
        return clock.windows()[0]

    def test_scale_xft_dpi(self, clock, session):
        """At the display's Xft.dpi 192 the clock is drawn at 200 %: 392 pixels a side."""
        clock.store.store()
        session.x.set_resources("Xft.dpi:\t192\n")
        clock.scale = 2
        clock.start()
        look = clock.look()
        clock.expect_shown(clock.first_place(look), look, "drawn at 200 %, 392 pixels a side")
        self.window_side(clock, 392, "at 192 dpi")
        clock.terminate()

    def test_scale_xsettings(self, clock, session):
        """XSETTINGS at 200 % (GNOME's way: a window scaling factor of 2), then 150 % and 100 % while
        the clock runs: 392, 294, 196 pixels a side, drawn afresh, its top left corner in place."""
        clock.store.store()
        session.x.set_resources("Xft.dpi:\t96\n")
        session.start_xsettings({"Gdk/WindowScalingFactor": 2, "Gdk/UnscaledDPI": 98304, "Xft/DPI": 196608})
        clock.scale = 2
        clock.start()
        look = clock.look()
        place = clock.first_place(look)
        clock.expect_shown(place, look, "started under a 200 % desktop")
        for scale, dpi in [(1.5, 147456), (1, 98304)]:
            session.change_xsettings({"Gdk/WindowScalingFactor": 1, "Xft/DPI": dpi})
            clock.scale = scale
            clock.expect_shown(place, clock.look(), f"at Xft/DPI {dpi // 1024}: drawn afresh at {scale:.0%}")
        clock.terminate()

    @root_only("a mount namespace of its own over /etc/localtime")
    def test_time_zone(self, clock, workdir):
        """/etc/localtime rewritten in place while the clock runs (as a package update or a settings
        tool leaves it), from one fixed zone to another: the hands show the new zone within 2 s."""
        now = times.now()
        fixed = [f"Etc/GMT{-h:+d}" if h else "Etc/UTC" for h in range(-11, 13)]
        first = times.zone_apart(fixed, [], now)
        second = times.zone_apart(fixed, [first], now)
        zone_file = workdir / "localtime"
        shutil.copy(f"/usr/share/zoneinfo/{first}", zone_file)
        clock.store.store()
        env = {k: v for k, v in clock.env.items() if k != "TZ"}
        clock.env = env
        # unshare and the shell hand their process on to the next (exec): the process is the clock's.
        clock.start(["unshare", "-m", "sh", "-c", 'mount --bind "$1" /etc/localtime && exec "$2"', "sh", zone_file])
        look = clock.look()
        place = clock.first_place(look)
        clock.expect_shown(place, look, f"the time in {first}", zone=first)
        # Overwritten in place without being emptied first, so that the clock never reads an empty
        # file; the zone files of whole hours have the same size or nearly: the end is cut after.
        data = Path(f"/usr/share/zoneinfo/{second}").read_bytes()
        with open(zone_file, "r+b") as f:
            f.write(data)
            f.truncate(len(data))
        clock.expect_shown(place, look, f"the time in {second} once the file says so", timeout=2, zone=second,
                           unlike=[(look, first)])
        clock.close(place, look)

    def test_hidden(self, clock):
        """Minimised, then under the X screen saver: no wakeup in 20 s; seen again, the right second
        at once."""
        clock.store.store({"OnDesktop": 0})  # an ordinary window, which the window manager minimises
        clock.start()
        look = clock.look()
        place = clock.first_place(look)
        clock.expect_shown(place, look, "started")
        window = clock.window()
        clock.x.minimize(window.xid)
        wait_until(lambda: not clock.x.viewable(window.xid), 5, "the clock minimised")
        expect_quiet(clock, 20, "minimised")
        clock.x.activate(window.xid)
        clock.expect_shown(place, look, "shown again: the right second", timeout=1, late=0)
        clock.x.screen_saver(True)
        expect_quiet(clock, 20, "under the screen saver")
        clock.x.screen_saver(False)
        clock.expect_shown(place, look, "after the screen saver: the right second", timeout=1, late=0)
        clock.close(place, look)

    def test_second_hand(self, clock):
        """Second Hand off: no second hand on the screen, and no wakeup but on the minute: at most one
        in 30 s, whatever the second it starts at."""
        place = (300, 200)
        look = self.no_second_hand(clock, place)
        before = wakeups(clock.process.pid)
        holds_for(lambda: wakeups(clock.process.pid) - before <= 1, 30, "at most one wakeup in 30 s", interval=1)
        clock.close(place, look)

    def test_hover_date(self, clock):
        """The pointer resting on the clock shows a tooltip beside it."""
        place = (300, 200)
        look = start_at(clock, place)
        clock.x.pointer_move(*clock.bezel_point(place, look))
        tip = wait_until(lambda: [w for w in clock.x.windows() if "TOOLTIP" in clock.x.window_type(w.xid)], 5,
                         "a tooltip while the pointer rests on the clock")
        evidence.step(f"  a tooltip beside the pointer: {tip[0]}")
        clock.pointer_away()
        clock.close(place, look)

    # --- The desktops people run ------------------------------------------------------------------

    @pytest.mark.parametrize("desktop", DESKTOPS, indirect=True)
    def test_first_start_below_a_panel(self, clock, session, desktop):
        first_start_below_a_panel(clock, session, 32, self.start_timeout)

    @pytest.mark.parametrize("desktop", DESKTOPS, indirect=True)
    def test_desktop(self, clock, session, desktop):
        """The first start (OnDesktop) on that desktop: translucent over the wallpaper, no taskbar or
        pager entry, above the wallpaper after a click on it, below an ordinary window, shown while
        the desktop is, below the window again after; StayOnTop, neither and OnDesktop three times
        over, each with its hints; Size 200 % at the screen's edge, the place the window manager
        gives the grown clock stored."""
        # KWin's Alt+Tab switcher honours a state of its own, not skip-taskbar.
        skip = {"SKIP_TASKBAR", "SKIP_PAGER"} | ({"_KDE_NET_WM_STATE_SKIP_SWITCHER"} if desktop == "kwin" else set())
        clock.store.store()
        clock.start()
        look = clock.look()
        place = clock.first_place(look)
        # The transparent corners show the wallpaper's colour: a window drawn opaque would show black.
        clock.expect_shown(place, look, f"{desktop}: translucent over the wallpaper")
        clock.expect_state(skip | {"BELOW", "STICKY"}, {"ABOVE"}, hold=0.5)
        clock.x.pointer_move(300, 700)
        clock.x.click(1)
        clock.pointer_away()
        holds_for(clock.showing(place, look), 1, f"{desktop}: still above the wallpaper after a click on it")
        colour = (200, 60, 40)
        # Over the clock's place and wholly on the screen, where every window manager leaves it.
        window = session.windows.open(colour, (clock.screen_size[0] - place[0] + 50, 300, place[0] - 50, 0))
        clock.expect_gone(place, look, f"{desktop}: below an ordinary window", background=colour)
        stacking = clock.x.stacking()
        check(clock.window(5).xid in stacking and window.xid in stacking and
              stacking.index(clock.windows()[0].xid) < stacking.index(window.xid),
              f"{desktop}: the clock below the window in the stacking order {stacking}")
        clock.x.show_desktop(True)
        clock.expect_shown(place, look, f"{desktop}: shown while the desktop is shown", timeout=5)
        clock.x.show_desktop(False)
        clock.expect_gone(place, look, f"{desktop}: below the window again", background=colour)
        session.procs.stop(window.name)
        clock.expect_shown(place, look, f"{desktop}: the window gone", timeout=5)
        for round in (1, 2, 3):
            clock.choose(place, "Options/StayOnTop", look)
            clock.expect_settings(StayOnTop=1, OnDesktop=0)
            clock.expect_state(skip | {"ABOVE"}, {"BELOW"}, hold=0.5)
            clock.choose(place, "Options/StayOnTop", look)
            clock.expect_settings(StayOnTop=0, OnDesktop=0)
            clock.expect_state(skip, {"ABOVE", "BELOW"}, hold=0.5)
            clock.choose(place, "Options/OnDesktop", look)
            clock.expect_settings(StayOnTop=0, OnDesktop=1)
            clock.expect_state(skip | {"BELOW", "STICKY"}, {"ABOVE"}, hold=0.5)
            clock.expect_shown(place, look, f"{desktop}: placed, round {round}", timeout=5)
        # At the right edge, grown to 200 %: where the window manager puts it (kwin and mutter move
        # it back onto the screen) is the place stored, before any Close.
        clock.choose(place, "Size/200 %", look)
        grown = clock.look(Size=200)
        self.window_side(clock, clock.side(grown), "at 200 %")
        geometry = holds_for(lambda: clock.windows() and clock.windows()[0].geometry, 1, "the grown clock settled")
        grown_place = geometry[:2]
        if grown_place != place:
            clock.expect_settings(PosLeft=grown_place[0], PosTop=grown_place[1])
            evidence.step(f"  {desktop}: the window manager moved the grown clock to {grown_place}, which is stored")
        else:
            evidence.step(f"  {desktop}: the window manager left the grown clock at {grown_place}")
        clock.close(grown_place, grown)
        clock.expect_settings(PosLeft=grown_place[0], PosTop=grown_place[1], Size=200)

    def test_wallpaper_window_late(self, clock, session):
        """Openbox, and a desktop shell's wallpaper window mapped after the clock started (as pcmanfm's
        may be): the clock turns from a window of the desktop's type into a splash screen held with
        the wallpaper, shown above it after a click on it and while openbox shows the desktop."""
        clock.store.store()
        clock.start()
        look = clock.look()
        place = clock.first_place(look)
        clock.expect_shown(place, look, "started on a bare desktop")
        check("DESKTOP" in clock.x.window_type(clock.window().xid), "on a bare desktop, of the desktop's type")
        wallpaper = session.windows.open((90, 110, 70), desktop=True)
        clock.desktop = (90, 110, 70)
        clock.expect_shown(place, look, "above the wallpaper window mapped after it", timeout=5)
        wait_until(lambda: clock.windows() and "SPLASH" in clock.x.window_type(clock.windows()[0].xid) and
                   clock.x.property(clock.windows()[0].xid, "WM_TRANSIENT_FOR") == [wallpaper.xid], 5,
                   "a splash screen transient for the wallpaper window")
        clock.expect_state({"BELOW", "STICKY"}, {"ABOVE"})
        clock.x.pointer_move(300, 700)
        clock.x.click(1)
        clock.pointer_away()
        holds_for(clock.showing(place, look), 1, "still above the wallpaper after a click on it")
        clock.x.show_desktop(True)
        holds_for(clock.showing(place, look), 1, "shown while openbox shows the desktop")
        clock.x.show_desktop(False)
        clock.close(place, look)

    @pytest.mark.parametrize("desktop", ["openbox", "xfwm4"], indirect=True)
    def test_full_screen(self, clock, session, desktop):
        """A StayOnTop clock with Hide for Full Screen, and an ordinary window made full-screen over it:
        the clock leaves the screen and neither wakes nor draws for 20 s; the window leaves full
        screen: the clock is back, on top, within 2 s, with the right second. Without the option the
        clock stays on the screen, ticking."""
        place = (300, 200)
        look = start_at(clock, place, StayOnTop=1, OnDesktop=0, HideForFullScreen=1)
        window = session.windows.open((200, 60, 40), (200, 150, 600, 600))
        clock.x.activate(window.xid)
        wait_until(lambda: clock.x.active_window() == window.xid, 5, "the window active")
        clock.x.set_state(window.xid, True, "FULLSCREEN")
        wait_until(lambda: not clock.windows(), 5, f"{desktop}: the clock leaves the screen for a full-screen window")
        expect_quiet(clock, 20, f"{desktop}: hidden for a full-screen window")
        clock.x.set_state(window.xid, False, "FULLSCREEN")
        left = time.monotonic()
        wait_until(clock.windows, 2, f"{desktop}: the clock's window shown again")
        evidence.step(f"  {desktop}: shown again {1000 * (time.monotonic() - left):.0f} ms after full screen ended")
        clock.expect_shown(place, look, f"{desktop}: back, with the right second", timeout=2, late=0)
        clock.expect_state({"ABOVE"}, {"BELOW"})
        clock.choose(place, "Options/Hide for Full Screen", look)
        clock.expect_settings(HideForFullScreen=0)
        clock.x.activate(window.xid)
        clock.x.set_state(window.xid, True, "FULLSCREEN")
        wait_until(lambda: "FULLSCREEN" in clock.x.state(window.xid), 5, "the window full screen again")
        before = wakeups(clock.process.pid)
        holds_for(lambda: clock.windows(), 2, f"{desktop}: without the option the clock stays on the screen")
        check(wakeups(clock.process.pid) > before, f"{desktop}: without the option the clock ticks on")
        session.procs.stop(window.name)
        clock.terminate()
