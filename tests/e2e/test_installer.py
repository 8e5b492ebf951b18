"""The Windows installer end to end: the real installers and uninstaller under Wine, in a fresh 64-bit
prefix of the test's own with its 32-bit half (the installers are 32-bit programs, which the prefix's
wine64 starts through the 32-bit loader under qemu-i386), on a display of its own without window
manager.

Its inputs come from the build: build/native/dist/lumidal-<version>-setup.exe (make dist), an
installer of an earlier version, 0.9.0.0, whose programs are this build's with bytes appended
(build/native/packaging/previous, the previous_installer target), the 64-bit program (build/win64),
which the installers install on 64-bit Windows, and the 32-bit loader (build/win32/wine32-loader).

The run: the earlier version installed silently; the installed clock started from its shortcut,
dragged, Autostart turned on from its menu; this version installed silently over it while the clock
runs (the clock is closed as its "Close" closes it, the settings stay); this version once more
through the installer's pages, whose last one starts the clock where it was; then, with a further
clock's values stored beside the first clock's, the quiet uninstall command of the uninstall entry
while the clock runs, and nothing of the clock left in the prefix's files or registry.

The installer's pages are told apart by their own pictures, whatever the theme and the font: the
welcome and the finish page show the same side picture in the left of the window, where the pages
between them show something else.
"""
import re
import time

import numpy
import pytest

from harness import evidence
from harness.clocks import DEFAULTS
from harness.waiting import check, holds_for, wait_until
from harness.wine import APP_DEFAULTS_KEY, DESKTOP, PRODUCT_KEY, Wine, WindowsClock, wine_path
from harness.xsession import XSession

PRODUCT = "Quorvane Desktop Clock"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\QuorvaneDesktopClock"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
EARLIER = "0.9.0.0"
# The installers run under emulation: seconds, not minutes, but several times what they take natively.
INSTALLER_TIMEOUT = 300


class Inputs:
    def __init__(self, build_root):
        found = sorted((build_root / "native/dist").glob("lumidal-*-setup.exe"))
        self.installer = found[-1] if len(found) == 1 else None
        self.previous = build_root / f"native/packaging/previous/lumidal-{EARLIER}-setup.exe"
        self.program64 = build_root / "win64/app/lumidal.exe"
        self.loader_folder = build_root / "win32/wine32-loader"
        if not self.installer:
            pytest.exit(f"not one installer in {build_root / 'native/dist'} ({found}): make dist", 2)
        for path, made_by in [(self.previous, "cmake --build --preset native --target previous_installer"),
                              (self.program64, "make build-win64"),
                              (self.loader_folder / "lib/wine/wine64", "make build-win32")]:
            if not path.exists():
                pytest.exit(f"{path} is missing: {made_by}", 2)
        self.version = re.fullmatch(r"lumidal-(.*)-setup\.exe", self.installer.name).group(1)


class Installed:
    """Where the installers put the clock, as Windows programs and as this test see it."""

    def __init__(self, wine):
        self.folder_win = wine.windows_variable("LOCALAPPDATA") + "\\Programs\\" + PRODUCT
        self.folder = wine.unix_path(self.folder_win)
        self.exe_win = self.folder_win + "\\lumidal.exe"
        self.exe = self.folder / "lumidal.exe"
        self.shortcut_win = (wine.windows_variable("APPDATA") +
                             f"\\Microsoft\\Windows\\Start Menu\\Programs\\{PRODUCT}.lnk")
        self.shortcut = wine.unix_path(self.shortcut_win)


@pytest.fixture
def inputs(build_root):
    return Inputs(build_root)


@pytest.fixture
def session(workdir, build):
    s = XSession(workdir / "display", desktop="none", compositor=False, colour=DESKTOP, test_window=build.test_window)
    try:
        s.start()
        s.x.pointer_grabbed()  # the server's first pointer grab, before any program's
        yield s
    finally:
        s.stop()


@pytest.fixture
def wine(session, workdir, inputs):
    # No menu entries of the host's desktop for the shortcuts the installer makes: Wine's menu
    # builder is off, and what a desktop would read lies in the work folder anyway.
    w = Wine(workdir / "wine", session, inputs.loader_folder, overrides="winemenubuilder.exe=d",
             env={"XDG_DATA_HOME": str(workdir / "xdg/data"), "XDG_CONFIG_HOME": str(workdir / "xdg/config")})
    try:
        w.start()
        yield w
    finally:
        w.stop()


def run_installer(wine, program, *args):
    """An installer or uninstaller run to its end, which must be a success. Its exit code is taken
    from Windows, through `start /wait`: a process that ends under emulation on a busy machine can
    take longer than the wineserver waits for its threads, and then its Linux process is killed after
    it has ended on the Windows side."""
    began = time.monotonic()
    code, output = wine.run(["start", "/wait", "/unix", program, *args], timeout=INSTALLER_TIMEOUT, check=False)
    check(code == 0, f"{program.name} {' '.join(args)} ended with exit code {code}: {output}")
    evidence.step(f"  {program.name} {' '.join(args)} took {time.monotonic() - began:.0f} s")


def clock_processes(wine):
    return wine.processes(f"\\{PRODUCT}\\lumidal.exe")


def one_clock_process(wine, why):
    """The one installed clock that runs in the prefix (no child of the test's: the shortcut or the
    installer started it)."""
    found = wait_until(lambda: len(clock_processes(wine)) == 1 and clock_processes(wine), 10,
                       f"one clock process in the prefix {why}")
    return found[0]


def running(pid):
    try:
        state = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    return state != "Z"


def expect_no_clock_started(wine, why):
    holds_for(lambda: not clock_processes(wine), 2, f"{why} starts no clock")


def expect_installed(installed, program):
    """The program folder holds the program (the same bytes as `program`) and the uninstaller, and
    nothing else; the shortcut is there."""
    files = sorted(p.name for p in installed.folder.iterdir())
    check(files == ["lumidal.exe", "uninstall.exe"], f"the program folder holds {files}")
    check(installed.exe.read_bytes() == program.read_bytes(), f"the installed lumidal.exe is {program}")
    check(installed.shortcut.is_file(), f"a Start-menu shortcut {installed.shortcut}")


def expect_uninstall_entry(wine, installed, version):
    """What a user, or Windows' list of programs, sees of the installed program."""
    size = (installed.exe.stat().st_size + (installed.folder / "uninstall.exe").stat().st_size) // 1024
    expected = {"DisplayName": PRODUCT, "DisplayVersion": version, "Publisher": "Quorvane",
                "DisplayIcon": installed.exe_win + ",0", "InstallLocation": installed.folder_win,
                "UninstallString": f'"{installed.folder_win}\\uninstall.exe"',
                "QuietUninstallString": f'"{installed.folder_win}\\uninstall.exe" /S',
                "NoModify": 1, "NoRepair": 1, "EstimatedSize": size}
    entry = wine.key_values(UNINSTALL_KEY) or {}
    check({name: entry.get(name) for name in expected} == expected, f"the uninstall entry {entry} holds {expected}")
    evidence.step(f"  uninstall entry: {PRODUCT} {version} by Quorvane, {size} KB, in {installed.folder_win}")


def autostart(wine):
    return (wine.key_values(RUN_KEY) or {}).get("QuorvaneClock")


class Pages:
    """The installer's window, page by page: its picture, and keys pressed over it (without a window
    manager keys go to the window under the pointer)."""

    def __init__(self, session):
        self.x = session.x
        self.side = None

    def window(self):
        return next((w for w in self.x.windows() if w.name.startswith(f"{PRODUCT} Setup")), None)

    def strip(self, window):
        """The left quarter of the window's upper two fifths: on the welcome and the finish page all
        of it lies in the side picture, at every font's size of the dialog."""
        return self.x.grab(window.x, window.y, window.width // 4, window.height * 2 // 5)

    def settled(self, kind):
        """A condition: the window shows a page of that kind ("side": the welcome's side picture;
        "plain": any other), drawn, its strip unchanged for half a second."""
        last = {"strip": None, "since": 0.0}

        def condition():
            window = self.window()
            if not window:
                return False
            strip = self.strip(window)
            if last["strip"] is None or not numpy.array_equal(strip, last["strip"]):
                last["strip"], last["since"] = strip, time.monotonic()
                return False
            if time.monotonic() - last["since"] < 0.5:
                return False
            if self.side is None:
                self.side = strip
            return (kind == "side") == numpy.array_equal(strip, self.side) and window
        return condition

    def next(self, kind, what, timeout=60):
        """Once the page of that kind shows, Return (its default button: Next, Install, Finish)."""
        window = wait_until(self.settled(kind), timeout, f"the installer's {what} page")
        evidence.shoot(f"installer-{what}")
        self.x.pointer_move(window.x + window.width // 2, window.y + window.height // 2)
        self.x.key("Return")
        evidence.step(f"  {what} page ({window.name!r}): Return")


def expect_nothing_left(wine, installed, workdir):
    """No file and no registry entry of the clock is left in the prefix."""
    check(not installed.folder.exists(), f"the program folder is gone: {installed.folder}")
    check(not installed.shortcut.exists(), f"the shortcut is gone: {installed.shortcut}")
    left = [str(p) for p in (wine.prefix / "drive_c").rglob("*") if re.search("lumidal|quorvane", p.name, re.I)]
    check(not left, f"no file of the clock is left: {left}")
    check(autostart(wine) is None, f"no Autostart value: {autostart(wine)!r}")
    for key in [UNINSTALL_KEY, PRODUCT_KEY + r"\Settings", PRODUCT_KEY + r"\Clock2", r"HKCU\Software\Quorvane"]:
        check(not wine.key_exists(key), f"{key} is gone")
    # The test's own window setting goes first; then neither hive may name the clock anywhere.
    wine.reg("delete", APP_DEFAULTS_KEY, "/f")
    for hive in ["HKCU", "HKLM"]:
        export = workdir / f"{hive}.reg"
        wine.reg("export", hive, wine_path(export), "/y")
        named = [line for line in export.read_text(encoding="utf-16", errors="replace").splitlines()
                 if re.search("lumidal|quorvane", line, re.I)]
        check(not named, f"{hive} names the clock nowhere ({export}): {named}")


def test_install_upgrade_uninstall(build, inputs, session, wine, workdir):
    installed = Installed(wine)
    clock = WindowsClock(build, wine, session, installed.exe, wine.wine64, workdir)
    clock.pointer_away()
    look = clock.look()
    first = clock.first_place(look)
    moved = (first[0] - 300, first[1] + 200)
    evidence.step(f"display {session.display}, prefix {wine.prefix}, installing {inputs.installer.name}")

    evidence.step(f"The earlier version, {EARLIER}, installed silently")
    run_installer(wine, inputs.previous, "/S")
    # The 64-bit program on 64-bit Windows: the earlier build's is the 64-bit one with bytes appended.
    program = inputs.program64.read_bytes()
    earlier = installed.exe.read_bytes()
    check(earlier.startswith(program) and earlier != program, "the earlier version installed its 64-bit program")
    expect_no_clock_started(wine, "a silent install")
    check((wine.key_values(UNINSTALL_KEY) or {}).get("DisplayVersion") == EARLIER,
          f"the uninstall entry names {EARLIER}: {wine.key_values(UNINSTALL_KEY)}")
    check(clock.store.values() is None, f"the installer stored no settings: {clock.store.values()}")

    evidence.step("The installed clock, started from its shortcut")
    session.procs.start("shortcut", [wine.wine64, "start", installed.shortcut_win], cwd=workdir, env=wine.env,
                        log=workdir / "clock.log")
    clock.expect_shown(first, look, "started from its shortcut, at the top right")
    pid = one_clock_process(wine, "after the shortcut")
    clock.drag(clock.bezel_point(first, look), moved[0] - first[0], moved[1] - first[1])
    clock.expect_shown(moved, look, "dragged", timeout=5)
    clock.expect_settings(PosLeft=moved[0], PosTop=moved[1])
    clock.choose(moved, "Options/Autostart", look)
    wait_until(lambda: autostart(wine) == f'"{installed.exe_win}"', 5,
               f'Autostart stores "{installed.exe_win}", the installed program\'s path as the clock knows it')

    evidence.step("This version, installed silently over it while the clock runs")
    # Another place stored meanwhile: only the clock's own Close, which the installer asks for, stores
    # its place again.
    wine.reg("add", PRODUCT_KEY + r"\Settings", "/v", "PosLeft", "/t", "REG_DWORD", "/d", str(first[0]), "/f")
    run_installer(wine, inputs.installer, "/S")
    # The installer waits for the clock's Windows process; its Linux process ends a moment later.
    wait_until(lambda: not running(pid), 5, "the clock closed by the installer")
    expect_installed(installed, inputs.program64)
    expect_uninstall_entry(wine, installed, inputs.version)
    clock.expect_settings(PosLeft=moved[0], PosTop=moved[1], HandColor=DEFAULTS["HandColor"],
                          Transparency=DEFAULTS["Transparency"])
    check(autostart(wine) == f'"{installed.exe_win}"', f"the upgrade keeps Autostart: {autostart(wine)!r}")
    expect_no_clock_started(wine, "a silent install")

    evidence.step("This version again, through the installer's pages")
    began = time.monotonic()
    setup = session.procs.start("installer", [wine.wine64, "start", "/wait", "/unix", inputs.installer], env=wine.env,
                                log=workdir / "installer.log")
    pages = Pages(session)
    pages.next("side", "welcome")
    # The folder is the one installed in; Install. The progress page that follows goes on by itself.
    pages.next("plain", "folder")
    pages.next("side", "finish")  # "Start the clock" is checked
    code = setup.wait(INSTALLER_TIMEOUT)
    check(code == 0, f"the installer ended with exit code {code}")
    clock.expect_shown(moved, look, "its last page started the clock, where it was")
    pid = one_clock_process(wine, "after the installer's last page")
    evidence.step(f"  took {time.monotonic() - began:.0f} s")
    expect_installed(installed, inputs.program64)
    clock.choose(moved, "Close", look)
    wait_until(lambda: not running(pid), 10, 'the clock ended after "Close"')

    evidence.step("The clock started once more, by the test, so that its exit code can be seen")
    clock.start()
    clock.expect_shown(moved, look, "started again, where it was")

    evidence.step("The quiet uninstall command, while the clock runs")
    # A second clock's values, stored as the program stores them: the uninstall removes them too.
    wine.reg("add", PRODUCT_KEY + r"\Clock2", "/v", "PosLeft", "/t", "REG_DWORD", "/d", "40", "/f")
    check(clock.store.values("Clock2") == {"PosLeft": 40}, f"clock 2 stored: {clock.store.values('Clock2')}")
    quiet = wine.key_values(UNINSTALL_KEY)["QuietUninstallString"]
    parts = re.fullmatch(r'"([^"]+)" (.*)', quiet)
    check(parts, f"the quiet uninstall command is a quoted program and its arguments: {quiet!r}")
    # The uninstaller copies itself to the temporary folder, starts the copy and ends; the copy ends
    # the clock, then removes everything, the uninstall entry last.
    run_installer(wine, wine.unix_path(parts.group(1)), *parts.group(2).split())
    clock.wait_end(20, "the uninstaller started")
    evidence.step('  the clock was closed as its "Close" closes it (exit code 0)')
    wait_until(lambda: not wine.key_exists(UNINSTALL_KEY), 30, "the uninstall entry gone")
    expect_nothing_left(wine, installed, workdir)
    evidence.step("  nothing of the clock is left in the prefix's files or registry")
