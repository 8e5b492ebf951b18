"""What a test keeps for whoever reads its failure: screenshots of its screens, numbered, in a
folder of the test's own, and the log of its steps.

The suite's conftest makes one Evidence per test and makes it current; a session that has a screen
adds it (add_screen) for as long as it runs. wait_until and the failure hook call shoot().
"""
import re
import time
from pathlib import Path

_current = None


def current():
    return _current


def make_current(evidence):
    global _current
    _current = evidence


def slug(text):
    return re.sub(r"[^A-Za-z0-9]+", "-", text).strip("-")[:60] or "shot"


class Evidence:
    def __init__(self, folder):
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.count = 0
        self.screens = {}  # name -> a function that writes a PNG of that screen to a path
        self.started = time.monotonic()
        self.log = open(self.folder / "steps.log", "a", encoding="utf-8")

    def add_screen(self, name, writer):
        self.screens[name] = writer

    def remove_screen(self, name):
        self.screens.pop(name, None)

    def step(self, text):
        """A line for the test's log and for the output pytest shows of a failing test."""
        line = f"[{time.monotonic() - self.started:6.1f}s] {text}"
        print(line)
        self.log.write(line + "\n")
        self.log.flush()

    def shoot(self, name):
        """A screenshot of every screen the test has, named after `name`; their paths."""
        paths = []
        for screen, writer in list(self.screens.items()):
            self.count += 1
            path = self.folder / f"{self.count:02d}-{slug(name)}{'-' + screen if len(self.screens) > 1 else ''}.png"
            try:
                writer(path)
                paths.append(path)
            except Exception as error:  # a screen that is gone says so in the log, not in the failure
                self.step(f"no screenshot of {screen}: {error}")
        return paths

    def close(self):
        self.log.close()


def step(text):
    if _current:
        _current.step(text)
    else:
        print(text)


def shoot(name):
    return _current.shoot(name) if _current else []
