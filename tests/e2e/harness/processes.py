"""The processes a test starts: displays, window managers, sessions, the programs under test.

Every process is started through one registry, with its output in a log file named after it, and
stopped in the reverse order of the starts (or earlier, by name). Each runs in a process group of
its own, so that stopping it also stops what it started.
"""
import os
import signal
import subprocess
import time
from pathlib import Path


class Process:
    """One started process: its name, its Popen, its log file."""

    def __init__(self, name, popen, log):
        self.name = name
        self.popen = popen
        self.log = log

    @property
    def pid(self):
        return self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout):
        """The exit code once the process has ended, within the time; None if it still runs."""
        try:
            return self.popen.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def signal(self, number):
        if self.running():
            self.popen.send_signal(number)

    def stop(self, timeout=5):
        """Ends the process group (SIGTERM, then SIGKILL after the time) and waits for the process."""
        for number in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self.popen.pid, number)
            except ProcessLookupError:
                pass
            if self.wait(timeout) is not None:
                return
        self.popen.wait()

    def output(self):
        """What the process wrote so far."""
        try:
            return self.log.read_text(errors="replace")
        except FileNotFoundError:
            return ""


class Processes:
    """The registry: start() registers, stop() and stop_all() end in reverse order."""

    def __init__(self, logs):
        self.logs = Path(logs)
        self.logs.mkdir(parents=True, exist_ok=True)
        self._started = []

    def start(self, name, argv, *, env=None, cwd=None, user=None, group=None, stdin=subprocess.DEVNULL,
              stdout=None, pass_fds=(), log=None):
        """Starts argv in the background; standard error (and standard output unless given) goes to
        LOGS/NAME.log, or to the log file given."""
        log = Path(log) if log else self.logs / f"{name}.log"
        with open(log, "ab") as out:
            popen = subprocess.Popen(
                [str(a) for a in argv], env=env, cwd=cwd, stdin=stdin, stdout=out if stdout is None else stdout,
                stderr=out, start_new_session=True, pass_fds=pass_fds, user=user, group=group,
                extra_groups=[] if user is not None else None)
        process = Process(name, popen, log)
        self._started.append(process)
        return process

    def find(self, name):
        """The running process last started under the name, or None."""
        for process in reversed(self._started):
            if process.name == name and process.running():
                return process
        return None

    def forget(self, process):
        if process in self._started:
            self._started.remove(process)

    def stop(self, name):
        """Stops the process last started under the name, if any."""
        for process in reversed(self._started):
            if process.name == name:
                process.stop()
                self._started.remove(process)
                return

    def stop_all(self):
        while self._started:
            self._started.pop().stop()


def run(argv, *, timeout=60, check=True, **kwargs):
    """Runs a command to its end and returns its CompletedProcess (text output captured)."""
    return subprocess.run([str(a) for a in argv], capture_output=True, text=True, timeout=timeout, check=check,
                          **kwargs)


def wait_for_file(path, process, timeout, what):
    """Waits until the file exists and is not empty while the process runs."""
    deadline = time.monotonic() + timeout
    path = Path(path)
    while not (path.exists() and path.stat().st_size > 0):
        if not process.running():
            raise RuntimeError(f"{what} ended at its start (see {process.log}):\n{process.output()[-2000:]}")
        if time.monotonic() > deadline:
            raise RuntimeError(f"{what} did not answer within {timeout} s (see {process.log})")
        time.sleep(0.05)
