"""Windows programs under Wine on an X display of the test's own: a Wine prefix with one wineserver
kept alive for it (Wine), the registry as the Windows program's store (Registry), and the clock
(WindowsClock).

The prefix is made through the wine64 of build/win32/wine32-loader, which starts 32-bit programs
through the 32-bit loader under qemu-i386: a new prefix so gets its 32-bit half (syswow64), and
both programs run in it. Every Wine command goes through that wine64; the clock itself through the
loader of its kind.

What a display without window manager or compositing manager shows of the clock: Wine cuts its
window to the pixels whose alpha (the frame's, times the window's opacity) is above 0 and shows each
of them opaque with the scaled colour (frames.shown, mode "shaped"). The program gives the face's
clear disc the alpha that takes a click, so that disc shows there too, dark (WindowsClock.look).
"""
import re
import shutil
import subprocess
import time
from pathlib import Path

from . import evidence
from .clocks import X11Clock
from .waiting import wait_until

WINESERVER = Path("/usr/lib/wine/wineserver")
WINE64 = Path("/usr/lib/wine/wine64")

# The Windows program's key, and its company's, which the program's values are all under.
PRODUCT_KEY = r"HKCU\Software\Quorvane\Lumidal"
COMPANY_KEY = r"HKEY_CURRENT_USER\Software\Quorvane"
# The clock's windows are left unmanaged, as on a display without window manager they had better be:
# a managed window makes Wine wait for a window manager's answer that never comes (2 s on each hide).
APP_DEFAULTS_KEY = r"HKCU\Software\Wine\AppDefaults\lumidal.exe"

# The desktop's colour on the Windows program's displays: Windows' own blue of old.
DESKTOP = (0x3A, 0x6E, 0xA5)

# The title of the application (the text of its own 1 x 1 window) and the caption of its error boxes.
TITLE = "Quorvane Desktop Clock"


def wine_path(path):
    """The file's path as Windows programs under Wine see it: on drive Z:, the root folder."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


class Wine:
    """A Wine prefix in `folder`, served by one wineserver while it runs (a Wine process started
    without one running pays about 3 s for its start), on the display of the session, whose process
    registry starts and stops everything of it."""

    def __init__(self, folder, session, loader_folder, overrides="", env=None):
        self.folder = Path(folder)
        self.prefix = self.folder / "prefix"
        self.session = session
        self.procs = session.procs
        # Without the loader folder (no win32 build) Debian's wine64 makes a prefix without its
        # 32-bit half, where the 64-bit program runs as well.
        beside = Path(loader_folder) / "lib/wine/wine64"
        self.wine64 = beside if beside.exists() else WINE64
        # No Mono or Gecko installer dialogs in a new prefix; the test may turn off more.
        self.env = {**session.env, "WINEPREFIX": str(self.prefix), "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": ";".join(o for o in ["mscoree,mshtml=", overrides] if o)}
        for variable in ["WINEARCH", "WINELOADER", "WINESERVER", "WINEDLLPATH"]:
            self.env.pop(variable, None)
        self.env.update(env or {})
        self.log = self.folder / "wine.log"
        self.server = None

    def start(self):
        """The prefix made (or brought up to date) and its services running, under a wineserver of
        its own; the clock's windows unmanaged."""
        for needed in [self.wine64, WINESERVER]:
            if not needed.exists():
                raise RuntimeError(f"{needed} is missing (the win32 build makes the loader folder)")
        self.prefix.mkdir(parents=True, exist_ok=True)
        # In the foreground (-f), so that the registry knows its process; persistent (-p), so that it
        # does not end between two programs.
        self.server = self.procs.start("wineserver", [WINESERVER, "-f", "-p"], env=self.env)
        # Wine's services start with the first program of a session and live as long as the
        # wineserver; with their output in the log they cannot hold a command's output open.
        self.run(["wineboot"], timeout=180)
        self.reg("add", APP_DEFAULTS_KEY + r"\X11 Driver", "/v", "Managed", "/t", "REG_SZ", "/d", "N", "/f")
        return self

    def stop(self):
        """Every process of the prefix ended (wineserver -k), then the server."""
        if self.server and self.server.running():
            subprocess.run([str(WINESERVER), "-k"], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
            self.server.wait(10)
        if self.server:
            self.procs.stop("wineserver")
            self.server = None

    def run(self, argv, timeout=60, check=True):
        """Runs a Windows command (wine64 ARGV) to its end: its exit code and its output. The output
        goes through a file: a program it starts in the background (Wine's services) would hold a
        pipe open."""
        out = self.folder / "command.out"
        with open(out, "wb") as f:
            done = subprocess.run([str(self.wine64), *map(str, argv)], env=self.env, stdin=subprocess.DEVNULL,
                                  stdout=f, stderr=subprocess.STDOUT, timeout=timeout, start_new_session=True)
        text = out.read_bytes().decode("utf-8", "replace").replace("\r", "")
        with open(self.log, "a", encoding="utf-8") as log:
            log.write(f"$ wine64 {' '.join(map(str, argv))}  -> {done.returncode}\n{text}")
        if check and done.returncode != 0:
            raise RuntimeError(f"wine64 {' '.join(map(str, argv))} ended with {done.returncode}:\n{text}")
        return done.returncode, text

    def reg(self, *args, check=True):
        return self.run(["reg", *args], check=check)

    # --- The registry, as a test reads it ---------------------------------------------------------

    def key_values(self, key):
        """The key's values by name (DWORDs as signed whole numbers, texts as str), or None when the
        key is not there."""
        code, text = self.reg("query", key, check=False)
        if code != 0:
            return None
        values = {}
        for line in text.splitlines():
            # "    NAME    TYPE    DATA": four spaces apart; a value of the key itself is "(Default)".
            m = re.fullmatch(r" {4}(.+?) {4}(REG_\w+) {4}(.*)", line)
            if not m:
                continue
            name, kind, data = m.groups()
            if kind == "REG_DWORD":
                number = int(data, 16)
                values[name] = number - (1 << 32) if number >= 1 << 31 else number
            else:
                values[name] = data
        return values

    def key_exists(self, key):
        return self.reg("query", key, check=False)[0] == 0

    def windows_variable(self, name):
        """An environment variable's value as Windows programs in the prefix see it (%APPDATA%...)."""
        return self.run(["cmd", "/c", "echo", f"%{name}%"])[1].strip()

    def unix_path(self, windows):
        return Path(self.run(["winepath", "-u", windows])[1].strip())

    def register_browser(self, probe):
        """A copy of the probe registered as the browser of https addresses (its command gets the
        address as its one argument); the file it writes each command line it is given to."""
        folder = self.folder / "browser"
        folder.mkdir(parents=True, exist_ok=True)
        browser = folder / "browser.exe"
        shutil.copy(probe, browser)
        self.reg("add", r"HKCR\https\shell\open\command", "/ve", "/d", f'"{wine_path(browser)}" "%1"', "/f")
        return Browser(browser)

    def processes(self, command_end):
        """The ids of the processes of this prefix whose command line (a Windows program's: its path)
        ends so, in any case."""
        found = []
        for proc in Path("/proc").iterdir():
            if not proc.name.isdigit():
                continue
            try:
                command = (proc / "cmdline").read_bytes().replace(b"\0", b" ").decode("utf-8", "replace").strip()
                environ = (proc / "environ").read_bytes().split(b"\0")
                state = (proc / "stat").read_text().rsplit(")", 1)[1].split()[0]
            except OSError:
                continue
            if (state != "Z" and command.lower().endswith(command_end.lower())
                    and f"WINEPREFIX={self.prefix}".encode() in environ):
                found.append(int(proc.name))
        return found

    def import_reg(self, text, name="import.reg"):
        """Imports a .reg file of that text (REGEDIT4) in one call."""
        path = self.folder / name
        path.write_text(text, encoding="latin-1")
        self.reg("import", wine_path(path))


class Browser:
    """The https browser of the prefix: a probe that notes each command line it is started with."""

    def __init__(self, program):
        self.program = program
        self.ran = program.with_name(program.name + ".ran")

    def forget(self):
        self.ran.unlink(missing_ok=True)

    def command_lines(self):
        return self.ran.read_text(errors="replace").splitlines() if self.ran.exists() else []


def reg_text(text):
    """A text as a .reg file writes it between its quotes."""
    return text.replace("\\", "\\\\").replace('"', '\\"')


class Registry:
    """The Windows program's store: its values under HKCU\\Software\\Quorvane\\Lumidal, the first
    clock's in Settings, clock N's (2 and above) in ClockN. DWORDs are whole numbers, texts str: an
    expected "" is a REG_SZ that is empty, None a value that is not there."""

    wrong_glass = "1"  # a REG_SZ where the program keeps a DWORD

    def __init__(self, wine):
        self.wine = wine
        self.mismatch = ""

    def values(self, group="Settings"):
        return self.wine.key_values(PRODUCT_KEY + "\\" + group)

    def matches(self, group, expected):
        stored = self.values(group) or {}
        for name, want in expected.items():
            got = stored.get(name)
            if type(got) is not type(want) or got != want:
                self.mismatch = (f"{name} of {PRODUCT_KEY}\\{group} is {describe(got)}, not {describe(want)}")
                return False
        return True

    def store(self, values=None):
        """The first clock's values become exactly these, no other clock's stored: the company key
        deleted and the values written in one reg import."""
        lines = ["REGEDIT4", "", f"[-{COMPANY_KEY}]", ""]
        if values:
            lines.append(f"[{COMPANY_KEY}\\Lumidal\\Settings]")
            for name, value in values.items():
                if isinstance(value, str):
                    lines.append(f'"{name}"="{reg_text(value)}"')
                else:
                    lines.append(f'"{name}"=dword:{int(value) & 0xFFFFFFFF:08x}')
        self.wine.import_reg("\n".join(lines) + "\n", "settings.reg")

    def clock_stored(self, number):
        return self.wine.key_exists(f"{PRODUCT_KEY}\\Clock{number}")


def describe(value):
    if value is None:
        return "not there"
    return f"REG_SZ {value!r}" if isinstance(value, str) else f"REG_DWORD {value}"


class WindowsClock(X11Clock):
    """lumidal.exe under Wine, started through the loader of its kind in its folder (its current
    folder): a copy of the program in the test's work folder, with the probe planted beside it under
    the name of the web address (think of a Downloads folder), which must never run; or, without a
    probe, an installed program where it is.

    A drag moves the clock through Windows' move loop, which counts the moves from the pointer's
    place when it starts: so the pointer moves once the program has had the time to take the
    press."""

    mode = "shaped"
    skips_disabled = False  # Windows' menus reach a disabled item with the keys
    ignore_text = True      # GDI draws the dial text
    text_margin = 4         # GDI's dial text reaches up to 4 pixels beyond FreeType's (Liberation Sans)

    def __init__(self, build, wine, session, program, loader, workdir, probe=None, emulated=False):
        super().__init__(build, Registry(wine), session)
        self.wine = wine
        self.loader = Path(loader)
        self.workdir = Path(workdir)
        if probe:
            self.app = self.workdir / "app"
            self.app.mkdir(parents=True, exist_ok=True)
            self.program = self.app / "lumidal.exe"
            shutil.copy(program, self.program)
            self.planted = self.app / "www.quorvane.com"
            shutil.copy(probe, self.planted)
        else:
            # An installed program runs where it is.
            self.program = Path(program)
            self.app = self.program.parent
            self.planted = None
        self.log = self.workdir / "clock.log"
        self.emulated = emulated
        # Under emulation a frame comes later after its second began, and the program answers slower.
        self.late = 3 if emulated else 2
        self.answer_timeout = 10 if emulated else 3
        # How long the program may take to take a press: Windows' move loop, which the program starts
        # for a press on the clock, counts the moves from where the pointer is once it runs.
        self.take_in = 1.0 if emulated else 0.2

    def look(self, **options):
        """The program pushes the face's clear disc with the alpha that takes a click."""
        return super().look(**options).but(hit_disc=True)

    def start(self):
        self.process = self.session.procs.start("clock", [self.loader, self.program], cwd=self.app, env=self.wine.env,
                                                log=self.log)
        return self.process

    def output(self):
        return self.log.read_text(errors="replace") if self.log.exists() else ""

    def planted_ran(self):
        """What the planted program wrote of its runs ("" when it never ran)."""
        ran = self.planted.with_name(self.planted.name + ".ran")
        return ran.read_text(errors="replace") if ran.exists() else ""

    def window_at(self, point):
        return next(w for w in self.windows() if w.x <= point[0] < w.x + w.width and w.y <= point[1] < w.y + w.height)

    # --- Input --------------------------------------------------------------------------------------

    def press(self, button, point):
        self.x.pointer_move(*point)
        self.x.button(button, True)

    def open_menu(self, point):
        """A right click at the point; the number of windows shown before it. The menu is open once
        its window shows and Wine holds the pointer for it."""
        before = self.visible_count()
        self.press(3, point)
        self.x.button(3, False)
        wait_until(lambda: self.x.pointer_grabbed() and self.visible_count() > before, self.answer_timeout,
                   f"a menu opened by a right click at {point}")
        return before

    def drag(self, start, dx, dy, steps=10):
        """The press, a pause for the program to take it and start its move loop, then the moves,
        each once the clock has followed the one before. A clock that does not follow the first
        (a locked one) gets the rest at once."""
        window = self.window_at(start)
        shown = self.visible_count()
        self.press(1, start)
        time.sleep(self.take_in)
        x, y = start
        follows = True
        for i in range(1, steps + 1):
            self.x.pointer_move(x + dx * i // steps, y + dy * i // steps)
            if follows:
                want = (window.x + dx * i // steps, window.y + dy * i // steps)
                follows = within(lambda: (self.x.geometry(window.xid) or ())[:2] == want, self.answer_timeout)
                if not follows:
                    evidence.step(f"  the clock does not follow the pointer's move {i} (to {want}): "
                                  f"it is at {self.x.geometry(window.xid)}")
        self.x.button(1, False)
        self.pointer_away()
        # A pointer that rested on the clock has had the date shown beside it, until it left.
        wait_until(lambda: self.visible_count() <= shown, 5, "no date shown once the pointer left the clock")

    def dismiss_error_box(self, value):
        """The start's error box: the larger window captioned with the application's title (its own
        1 x 1 window has the same title). Without a window manager nothing gives it the focus: keys
        go to the window under the pointer, so Return is pressed over it."""
        def box():
            return next((w for w in self.x.windows(name=TITLE) if w.width >= 100 and w.height >= 50), None)
        found = wait_until(box, 30 if self.emulated else 20, f'an error box captioned "{TITLE}"')
        evidence.shoot("error-box")
        evidence.step(f"  the error box of a wrong {value}: {found}")
        self.x.pointer_move(found.x + found.width // 2, found.y + found.height // 3)
        self.x.key("Return")
        wait_until(lambda: not self.x.viewable(found.xid), 5, "Return closed the error box")
        self.pointer_away()


def within(condition, seconds, interval=0.02):
    """Whether the condition comes true within the time (polled); unlike wait_until, no failure."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() >= deadline:
            return False
        time.sleep(interval)
    return True
