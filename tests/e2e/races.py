"""What the race scenarios of the X11 and the Wayland suites share (test_races_x11.py,
test_races_wayland.py): ten starts at once, a second start, two stored clocks.

On X11 the claim is the selection LUMIDAL_CLOCK; on a Wayland display a lock and a socket in the
user's runtime folder (lumidal-<display>.lock, lumidal-<display>.socket).
"""
import time

from harness import evidence
from harness.clocks import NativeX11Clock
from harness.waiting import check, wait_until

STARTS = 10
ROUNDS = 10
# How long a start waits for the claim's holder to answer, and a margin for its start-up.
ANSWER_WAIT = 5 + 5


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


def stored_clocks_every_start(clock):
    """[Settings] and [Clock2] stored: both clocks shown at each of ten starts in one session."""
    look, left = two_clocks(clock)
    for number in range(1, ROUNDS + 1):
        clock.start()
        clock.expect_shown(PLACE, look, f"start {number}: the first clock", timeout=20)
        clock.expect_shown(left, look, f"start {number}: the second clock", timeout=5)
        clock.terminate()
        clock.expect_gone(PLACE, look, f"start {number}: gone after SIGTERM")
