"""One program per Wayland display under any race of starts, and no silent exit: the native clock
in a sway session started ten times at once, started where something else lies in the way of its
socket, and started again and again with two clocks stored.
"""
import os
import socket

import pytest

from conftest import ready, root_only, started
from harness.wayland import WaylandClock, WaylandSession
from harness.waiting import check
from races import PLACE, expect_said, expect_second_start_ends, race, stored_clocks_every_start


@pytest.fixture
def wl_session(workdir, build):
    if os.geteuid() != 0:
        pytest.skip("a Wayland session needs root")
    yield from started(WaylandSession(workdir / "session", "sway", input_tool=build.virtual_input,
                                      test_window=build.test_window))


@pytest.fixture
def wl_clock(build, wl_session, workdir):
    yield from ready(WaylandClock(build, wl_session, workdir))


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
        stored_clocks_every_start(wl_clock)
