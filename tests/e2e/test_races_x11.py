"""One program per X display under any race of starts, and no silent exit: the native clock on X11
(openbox, and each window manager for the stored clocks) started ten times at once, started where
another client holds its selection, and started again and again with two clocks stored.
"""
import pytest
from Xlib import X, display

from conftest import ready, started
from harness.clocks import NativeX11Clock
from harness.waiting import check
from harness.xsession import XSession
from races import PLACE, expect_said, expect_second_start_ends, race, stored_clocks_every_start

DESKTOPS = ["openbox", "xfwm4", "mutter", "kwin"]


@pytest.fixture
def desktop(request):
    return getattr(request, "param", "openbox")


@pytest.fixture
def x_session(desktop, workdir, build):
    yield from started(XSession(workdir / "display", desktop=desktop, test_window=build.test_window))


@pytest.fixture
def x_clock(build, x_session, workdir):
    yield from ready(NativeX11Clock(build, x_session, workdir))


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
        stored_clocks_every_start(x_clock)
