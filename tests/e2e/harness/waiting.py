"""Waiting on a condition, with a time-out, instead of sleeping.

A condition is a function of no arguments. Its value counts as met when it is true; a value that is
false describes itself (its str()) in the failure, so conditions that measure return an object that
says what they saw (see frames.Comparison).
"""
import time

from . import evidence


class ConditionFailed(AssertionError):
    pass


class Seen:
    """A condition's answer: whether it is met, and what was seen, for a failure to say."""

    def __init__(self, ok, text):
        self.ok, self.text = ok, text

    def __bool__(self):
        return bool(self.ok)

    def __str__(self):
        return self.text


def _fail(what, message, value):
    shots = evidence.shoot(what)
    seen = f"; last seen: {value}" if value is not None and str(value) not in ("", "False", "None") else ""
    where = f"\nscreens: {', '.join(map(str, shots))}" if shots else ""
    raise ConditionFailed(f"{what}: {message}{seen}{where}")


def wait_until(condition, timeout, what, interval=0.1):
    """Polls until the condition is met and returns its value; after `timeout` seconds keeps a
    screenshot of every screen and fails, naming `what` and what the condition last saw."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            _fail(what, f"not so within {timeout} s", value)
        time.sleep(interval)


def holds_for(condition, seconds, what, interval=0.2):
    """The condition stays met for the whole span: polled through it, failing at the first time it
    is not."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if not value:
            _fail(what, f"stopped being so within {seconds} s", value)
        if time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def check(value, what):
    """Fails now, with a screenshot, unless the value is true."""
    if not value:
        _fail(what, "not so", value)
    return value
