"""One program per display under any race of starts, and no silent exit: the native clock on X11
(openbox, and each window manager for the stored clocks) and on sway, started ten times at once,
started where something else holds its claim or lies in its way, and started again and again with
two clocks stored.

On X11 the claim is the selection LUMIDAL_CLOCK; on a Wayland display a lock and a socket in the
user's runtime folder (lumidal-<display>.lock, lumidal-<display>.socket).
"""
import os
import socket
import time

import pytest
from Xlib import X, display

from conftest import ready, root_only, started
from harness import evidence
from harness.clocks import NativeX11Clock
from harness.waiting import check, wait_until
from harness.wayland import WaylandClock, WaylandSession
from harness.xsession import XSession

DESKTOPS = ["openbox", "xfwm4", "mutter", "kwin"]
STARTS = 10
ROUNDS = 10
# How long a start waits for the claim's holder to answer, and a margin for its start-up.
ANSWER_WAIT = 5 + 5


@pytest.fixture
def desktop(request):
    return getattr(request, "param", "openbox")


@pytest.fixture
def x_session(desktop, workdir, build):
    yield from started(XSession(workdir / "display", desktop=desktop, test_window=build.test_window))


@pytest.fixture
def x_clock(build, x_session, workdir):
    yield from ready(NativeX11Clock(build, x_session, workdir))


@pytest.fixture
def wl_session(workdir, build):
    if os.geteuid() != 0:
        pytest.skip("a Wayland session needs root")
    yield from started(WaylandSession(workdir / "session", "sway", input_tool=build.virtual_input,
                                      test_window=build.test_window))


@pytest.fixture
def wl_clock(build, wl_session, workdir):
    yield from ready(WaylandClock(build, wl_session, workdir))


def start_many(clock, count, workdir):
    """Starts the program `count` times at once, each with a log of its own."""
    if isinstance(clock, NativeX11Clock):
        procs, argv, env, extra = clock.session.procs, [clock.build.program], clock.env, {}
    else:
        procs, argv, env = clock.session.procs, [clock.program], {**clock.session.env, **clock.env}
        extra = {"user": clock.session.uid, "group": clock.session.gid}
    return [procs.start(f"race{i}", argv, env=env, log=workdir / f"race{i}.log", **extra) for i in range(count)]


def race(clock, workdir, place, look):
    """Ten starts at once: one program runs on, the others end with status 0 having said nothing,
    and the one clock is in view (faded in) at most 2 s later than a lone start shows it."""
    began = time.monotonic()
    clock.start()
    clock.expect_shown(place, look, "a lone start", timeout=20)
    lone = time.monotonic() - began
    clock.terminate()
    clock.expect_gone(place, look, "gone after SIGTERM")
    began = time.monotonic()
    starts = start_many(clock, STARTS, workdir)
    deadline = time.monotonic() + ANSWER_WAIT + 10
    while time.monotonic() < deadline and sum(p.running() for p in starts) > 1:
        time.sleep(0.05)
    settled = time.monotonic()
    running = [p for p in starts if p.running()]
    check(len(running) == 1, f"one program of {STARTS} runs on, not {len(running)}")
    for p in starts:
        if p is not running[0]:
            check(p.wait(0) == 0, f"{p.name} ended with status {p.wait(0)}: {p.output()!r}")
            check(p.output() == "", f"{p.name} said nothing: {p.output()!r}")
    clock.process = running[0]
    clock.log = running[0].log
    clock.expect_shown(place, look, "the one clock after the race", timeout=max(0.1, began + lone + 2 - time.monotonic()))
    evidence.step(f"  in view {time.monotonic() - began:.1f} s after the race began (a lone start: {lone:.1f} s); "
                  f"the others ended within {settled - began:.1f} s")
    return running[0]


def expect_said(clock, text, timeout=ANSWER_WAIT):
    wait_until(lambda: text in clock.output(), timeout, f"the clock says {text!r}")
    evidence.step(f"  said: {text!r}")


def expect_second_start_ends(clock, place, look):
    """A second start finds the running clock, which answers: it ends with status 0, the first runs on."""
    first = clock.process
    clock.start()
    clock.wait_end(ANSWER_WAIT, "a second start")
    clock.process = first
    check(clock.running(), "the running clock goes on after a second start")
    clock.expect_ticking(place, look, "after a second start")


PLACE = (600, 200)


def two_clocks(clock, place=PLACE):
    """[Settings] and [Clock2] stored, the second beside the first, to its left."""
    look = clock.look()
    left = (place[0] - clock.side(look), place[1])
    clock.store.store({"PosLeft": place[0], "PosTop": place[1]})
    with open(clock.store.path, "a") as f:
        f.write(f"[Clock2]\nPosLeft={left[0]}\nPosTop={left[1]}\n")
    return look, left


class TestX11:
    def test_ten_starts_at_once(self, x_clock, workdir):
        x_clock.store.store({"PosLeft": PLACE[0], "PosTop": PLACE[1]})
        look = x_clock.look()
        race(x_clock, workdir, PLACE, look)
        check(len(x_clock.windows()) == 1, f"one clock window, not {len(x_clock.windows())}")
        x_clock.terminate()

    def test_a_client_owning_the_selection(self, x_clock, x_session):
        """Another X client owns LUMIDAL_CLOCK and never answers: the start says so, takes the
        selection over and shows its clock; when that client takes it again and ends, the clock has
        taken it back, and a second start finds it."""
        other = display.Display(x_session.env["DISPLAY"])
        try:
            window = other.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
            selection = other.intern_atom("LUMIDAL_CLOCK")
            window.set_selection_owner(selection, X.CurrentTime)
            other.sync()
            x_clock.store.store({"PosLeft": PLACE[0], "PosTop": PLACE[1]})
            look = x_clock.look()
            x_clock.start()
            expect_said(x_clock, "holds the selection LUMIDAL_CLOCK and does not answer; this clock takes it over")
            x_clock.expect_shown(PLACE, look, "the clock starts after all", timeout=5)
            window.set_selection_owner(selection, X.CurrentTime)
            other.sync()
        finally:
            other.close()
        expect_said(x_clock, "took the selection LUMIDAL_CLOCK; the clock takes it back", timeout=5)
        expect_second_start_ends(x_clock, PLACE, look)
        x_clock.terminate()

    @pytest.mark.parametrize("desktop", DESKTOPS, indirect=True)
    def test_two_stored_clocks_every_start(self, x_clock, desktop):
        """[Settings] and [Clock2] stored: both clocks shown at each of ten starts in one session."""
        look, left = two_clocks(x_clock)
        for number in range(1, ROUNDS + 1):
            x_clock.start()
            x_clock.expect_shown(PLACE, look, f"start {number}: the first clock", timeout=20)
            x_clock.expect_shown(left, look, f"start {number}: the second clock", timeout=5)
            x_clock.terminate()
            x_clock.expect_gone(PLACE, look, f"start {number}: gone after SIGTERM")


@root_only("a Wayland session (run as a user of its own)")
class TestSway:
    def runtime(self, session, suffix):
        return session.run_dir / f"lumidal-{session.env['WAYLAND_DISPLAY']}{suffix}"

    def test_ten_starts_at_once(self, wl_clock, workdir):
        wl_clock.store.store({"PosLeft": PLACE[0], "PosTop": PLACE[1]})
        race(wl_clock, workdir, PLACE, wl_clock.look())
        wl_clock.terminate()

    @pytest.mark.parametrize("thing", ["listener", "folder", "file"])
    def test_something_in_the_way(self, wl_clock, wl_session, thing):
        """Another program's socket, a folder or a regular file at the socket's path: the start says
        what is in the way, leaves it as it is, listens at the spare path and shows its clock; a
        second start finds it there."""
        path = self.runtime(wl_session, ".socket")
        listener = None
        if thing == "listener":
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            listener.bind(str(path))
            listener.listen(4)
            os.chown(path, wl_session.uid, wl_session.gid)
        elif thing == "folder":
            path.mkdir()
            os.chown(path, wl_session.uid, wl_session.gid)
        else:
            path.write_text("kept\n")
            os.chown(path, wl_session.uid, wl_session.gid)
        what = {"listener": "another program's socket", "folder": "a folder", "file": "a regular file"}[thing]
        try:
            wl_clock.store.store({"PosLeft": PLACE[0], "PosTop": PLACE[1]})
            look = wl_clock.look()
            wl_clock.start()
            expect_said(wl_clock, f"lumidal: {what} is in the way at {path}; it is left as it is")
            wl_clock.expect_shown(PLACE, look, "the clock starts all the same", timeout=10)
            expect_second_start_ends(wl_clock, PLACE, look)
            wl_clock.terminate()
            if thing == "listener":
                probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                probe.connect(str(path))
                probe.close()
            elif thing == "folder":
                check(path.is_dir(), "the folder is left")
            else:
                check(path.read_text() == "kept\n", "the file is left as it was")
        finally:
            if listener:
                listener.close()

    def test_two_stored_clocks_every_start(self, wl_clock):
        look, left = two_clocks(wl_clock)
        for number in range(1, ROUNDS + 1):
            wl_clock.start()
            wl_clock.expect_shown(PLACE, look, f"start {number}: the first clock", timeout=20)
            wl_clock.expect_shown(left, look, f"start {number}: the second clock", timeout=5)
            wl_clock.terminate()
            wl_clock.expect_gone(PLACE, look, f"start {number}: gone after SIGTERM")
