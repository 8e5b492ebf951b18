"""A headless Wayland session of a test's own, and the native clock in it.

  WaylandSession   a compositor (sway, KWin or mutter) with XWayland on one output of 1280 x 800,
                   run as the user lumidal-wl (compositors refuse root), with its screen, its
                   input and the test's windows
  WaylandClock     build/native/app/lumidal started in the session as that user

The compositors, as each runs here:
  sway     wlroots' headless backend and pixman renderer, no input device but the test's own
           (virtual-input: a pointer and a keyboard, through wlroots' protocols), the desktop
           painted in the session's colour (swaybg), screenshots through grim
  kwin     a plain copy of kwin_wayland (the installed one carries a file capability, which a
           sandbox may refuse to execute), --virtual, on a session bus of its own; screenshots
           through its ScreenShot2 interface; the desktop stays black
  mutter   --headless with a virtual monitor, GSettings in memory; no screenshot (it has no
           wlr-screencopy, and its ScreenCast needs a PipeWire daemon)
  plasma   KDE Plasma's session: KWin as above, with the activity manager and plasmashell in it
           (Qt's Wayland platform, KDE_FULL_SESSION); the desktop is Plasma's wallpaper. KWin's
           fake input (virtual-input) is the pointer and the keys, which reach every client
  gnome    GNOME's session: gnome-shell --wayland --nested in an Xvfb of the session's own, on a
           private system bus (it ends without one) and its session bus, GSettings in memory; the
           desktop is GNOME's wallpaper, once Escape has left the overview it starts in
KWin and mutter offer a client no input device: there XTEST moves XWayland's pointer, which X11
windows alone see. Nested in Xvfb (gnome) the pointer and the keys are the Xvfb's, through XTEST
there, which the compositor takes for its own and gives to every client; the screen is the Xvfb's
too. (KWin nested in Xvfb composes with QPainter, as no user's does, and there draws the clock's
translucent glass otherwise than over its own OpenGL: the KDE session runs --virtual.)

The session's folder under /tmp holds run/ (its XDG_RUNTIME_DIR, mode 0700), home/ (its HOME) and
bin/ (the programs it runs, copied there so that the user can run them wherever the build is).
Every process of the session carries its mark, LUMIDAL_WL_SESSION=<folder>, in its environment,
which is how stop() finds what the compositor started and outlived it.
"""
import contextlib
import io
import json
import os
import pwd
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import numpy
from PIL import Image
from Xlib import X
from Xlib.error import XError
from Xlib.ext import shape

from . import evidence, processes
from .clocks import Clock, X11Clock, expect_window_state
from .stores import SettingsFile
from .waiting import Seen, check, wait_until
from .x11 import XDisplay, settle
from .xsession import TestWindows, png_writer, start_xvfb

USER = "lumidal-wl"
SIZE = (1280, 800)
PATH = "/usr/local/bin:/usr/bin:/bin"  # the PATH of the session's programs
TIMEOUT = 30                           # how long a part of the session may take to answer

# What each compositor needs, as tool: Debian package.
NEEDS = {
    "sway": {"sway": "sway", "swaymsg": "sway", "swaybg": "swaybg", "grim": "grim"},
    "kwin": {"kwin_wayland": "kwin-wayland", "dbus-daemon": "dbus", "gdbus": "libglib2.0-bin"},
    "mutter": {"mutter": "mutter", "dbus-daemon": "dbus"},
    "plasma": {"kwin_wayland": "kwin-wayland", "plasmashell": "plasma-workspace", "dbus-daemon": "dbus",
               "gdbus": "libglib2.0-bin", "Xvfb": "xvfb"},
    "gnome": {"gnome-shell": "gnome-shell", "dbus-daemon": "dbus", "Xvfb": "xvfb"},
}
# Files the real shells need that no tool names, as file: Debian package.
NEEDED_FILES = {
    "plasma": {"/usr/lib/x86_64-linux-gnu/qt5/plugins/platforms/libqwayland-generic.so": "qtwayland5",
               "/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd": "kactivitymanagerd"},
    "gnome": {"/usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-webp.so":
              "webp-pixbuf-loader"},
}
NESTED = ("gnome",)  # the compositors nested in an Xvfb of the session's own
SHELLS = ("plasma", "gnome")  # the real desktop shells
COMMON_NEEDS = {"Xwayland": "xwayland"}


def session_user():
    """The uid and gid of the session's user, made when missing."""
    try:
        entry = pwd.getpwnam(USER)
    except KeyError:
        # Another test run may make it at the same moment: what counts is that it exists afterwards.
        subprocess.run(["useradd", "--system", "--user-group", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", USER], capture_output=True)
        entry = pwd.getpwnam(USER)
    return entry.pw_uid, entry.pw_gid


def which(tool):
    return shutil.which(tool, path=PATH)


class WaylandSession:
    def __init__(self, workdir, compositor="sway", colour=(128, 128, 128), input_tool=None, test_window=None,
                 outputs=1):
        if compositor not in NEEDS:
            raise ValueError(f"no compositor {compositor!r} (sway, kwin, mutter, plasma or gnome)")
        self.workdir = Path(workdir)
        self.compositor = compositor
        # sway paints the desktop in the colour; KWin and mutter paint none, and theirs is black. A
        # real shell's is its wallpaper: a picture of the screen once it is up.
        self.colour = tuple(colour) if compositor == "sway" else (0, 0, 0)
        self.width, self.height = SIZE
        self.procs = processes.Processes(self.workdir / "logs")
        self.input_tool = input_tool
        self.test_window_program = test_window
        self.folder = None
        self.x = None
        self.host = None
        self.input = None
        self.displays = {}
        # sway with several outputs: on wlroots' X11 backend, each output a window of an Xvfb of the
        # session's own (sway 1.7 fails to commit a headless output's disabling or new mode, and
        # cannot unplug one), which the test can close (remove_output) and sway make anew.
        self.outputs_wanted = outputs
        self.output_host = None
        self.input_program = None

    # --- Start and stop --------------------------------------------------------------------------

    def start(self):
        missing = [f"{tool} (Debian package {package})"
                   for tool, package in {**COMMON_NEEDS, **NEEDS[self.compositor]}.items() if not which(tool)]
        missing += [f"{path} (Debian package {package})"
                    for path, package in NEEDED_FILES.get(self.compositor, {}).items() if not Path(path).exists()]
        if missing:
            raise RuntimeError(f"the {self.compositor} session needs {', '.join(missing)}")
        self.uid, self.gid = session_user()
        self.folder = Path(tempfile.mkdtemp(prefix="lumidal-wl.", dir="/tmp"))
        for name, mode in [("run", 0o700), ("home", 0o700), ("bin", 0o755)]:
            (self.folder / name).mkdir(mode)
        for path in [self.folder, *self.folder.iterdir()]:
            os.chown(path, self.uid, self.gid)
        self.run_dir, self.home, self.bin = self.folder / "run", self.folder / "home", self.folder / "bin"
        self.base_env = {"HOME": str(self.home), "USER": USER, "LOGNAME": USER, "PATH": PATH, "LANG": "C.UTF-8",
                         "XDG_RUNTIME_DIR": str(self.run_dir), "LUMIDAL_WL_SESSION": str(self.folder)}
        self._write_session_env_script()
        {"sway": self._start_sway, "kwin": self._start_kwin, "mutter": self._start_mutter,
         "plasma": self._start_plasma, "gnome": self._start_gnome}[self.compositor]()
        self._connect_xwayland()
        if self.compositor in ("sway", "plasma"):
            self.input_program = self.install(self.input_tool)
            self.input = VirtualInput(self, self.input_program)
        elif self.host:
            self.input = XtestInput(self.host)
        else:
            self.input = XtestInput(self.x)
        if self.test_window_program:
            self.windows = TestWindows(self.install(self.test_window_program), _AsUser(self), self.env)
        if self.compositor != "mutter" and evidence.current():
            evidence.current().add_screen(self.compositor, png_writer(self.screenshot))
        if self.compositor in SHELLS:
            self._shell_up()
        return self

    def stop(self):
        """The registered processes, the last first; then any process of the user that carries the
        session's mark; then XWayland's lock files and sockets that a killed server left; then the
        session's folder."""
        if evidence.current():
            evidence.current().remove_screen(self.compositor)
        if self.x:
            self.x.close()
            self.x = None
        if self.host:
            self.host.close()
            self.host = None
        if self.output_host:
            self.output_host.close()
            self.output_host = None
        if self.input:
            self.input.close()
            self.input = None
        self.procs.stop_all()
        if self.folder is None:
            return
        for pid in self.marked_processes():
            stop_pid(pid)
        for lock in Path("/tmp").glob(".X*-lock"):
            try:
                if lock.stat().st_uid != self.uid:
                    continue
                pid = int(lock.read_text().strip() or 0)
            except (OSError, ValueError):
                continue
            if pid and Path(f"/proc/{pid}").exists():
                continue
            number = lock.name[len(".X"):-len("-lock")]
            lock.unlink(missing_ok=True)
            Path(f"/tmp/.X11-unix/X{number}").unlink(missing_ok=True)
        shutil.rmtree(self.folder, ignore_errors=True)
        self.folder = None

    def marked_processes(self):
        """The process ids of the user's processes that carry this session's mark."""
        mark = f"LUMIDAL_WL_SESSION={self.folder}".encode()
        found = []
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                if entry.stat().st_uid != self.uid:
                    continue
                if mark in (entry / "environ").read_bytes().split(b"\0"):
                    found.append(int(entry.name))
            except OSError:
                continue
        return found

    # --- What runs in the session ----------------------------------------------------------------

    @property
    def env(self):
        """The environment of a program in the session: the user's own, and the session's displays
        (WAYLAND_DISPLAY, XWayland's DISPLAY and XAUTHORITY, SWAYSOCK, the session bus)."""
        return {**self.base_env, **self.displays}

    def install(self, program):
        """A copy of the program in the session's bin/, which the user can run."""
        target = self.bin / Path(program).name
        shutil.copy(program, target)
        os.chmod(target, 0o755)
        return target

    def start_program(self, name, argv, env=None, **kwargs):
        """Starts the program in the background as the session's user, registered under the name."""
        return self.procs.start(name, argv, env={**self.env, **(env or {})}, user=self.uid, group=self.gid,
                                **kwargs)

    def run(self, argv, timeout=30, check=True, text=True, **kwargs):
        """Runs a command as the session's user to its end; its CompletedProcess, output captured."""
        return subprocess.run([str(a) for a in argv], capture_output=True, text=text, timeout=timeout, check=check,
                              env=self.env, user=self.uid, group=self.gid, extra_groups=[], **kwargs)

    def _write_session_env_script(self):
        """A script the compositor runs once its displays are up: it writes the variables that name
        them to session.env, which is how the session learns them. With --stay it then waits to be
        stopped (mutter ends with the program it started)."""
        script, part = self.bin / "session-env", self.run_dir / "session.env.part"
        script.write_text(
            "#!/bin/sh\n"
            "printf '%s\\n' \"WAYLAND_DISPLAY=$WAYLAND_DISPLAY\" \"DISPLAY=$DISPLAY\" \\\n"
            f"  \"XAUTHORITY=${{XAUTHORITY:-}}\" >'{part}' && mv '{part}' '{self.run_dir / 'session.env'}'\n"
            "[ \"${1:-}\" != --stay ] || exec sleep infinity\n")
        script.chmod(0o755)

    def _read_session_env(self, compositor):
        path = self.run_dir / "session.env"
        processes.wait_for_file(path, compositor, TIMEOUT, self.compositor)
        for line in path.read_text().splitlines():
            name, _, value = line.partition("=")
            if name in ("WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY") and value:
                self.displays[name] = value
        if "DISPLAY" not in self.displays:
            raise RuntimeError(f"{self.compositor} started no XWayland (see {compositor.log})")

    def _start_bus(self):
        socket = self.run_dir / "bus"
        bus = self.start_program("session-bus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                                 f"--address=unix:path={socket}"])
        wait_until(lambda: socket.exists() or not bus.running(), 10, "the session bus")
        if not bus.running():
            raise RuntimeError(f"the session bus ended at its start:\n{bus.output()}")
        self.base_env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={socket}"

    def _start_sway(self):
        config = self.home / "sway.config"
        config.write_text(f"output * mode {self.width}x{self.height}\n"
                          "output * bg #%02x%02x%02x solid_color\n" % self.colour +
                          # The windows the tests open fill the output, without a border.
                          "default_border none\n"
                          "xwayland enable\n"
                          f"exec {self.bin / 'session-env'}\n")
        # sway makes its IPC socket where SWAYSOCK says when nothing is there yet.
        sock = self.run_dir / "sway-ipc.sock"
        backend = {"WLR_BACKENDS": "headless"}
        if self.outputs_wanted > 1:
            self._start_host()
            self.output_host, self.host = self.host, None
            # The atoms the backend names its windows and their closing by, made first: it looks
            # them up only if they exist, and a fresh Xvfb has none of them (its windows would have
            # no title, and a close would not reach it).
            for atom in ["WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_STATE",
                         "_NET_WM_STATE_FULLSCREEN"]:
                self.output_host.atom(atom)
            backend = {"WLR_BACKENDS": "x11", "WLR_X11_OUTPUTS": str(self.outputs_wanted),
                       "DISPLAY": self.host_display}
        sway = self.start_program("sway", ["sway", "-c", config],
                                  env={"SWAYSOCK": str(sock), **backend, "WLR_LIBINPUT_NO_DEVICES": "1",
                                       "WLR_RENDERER": "pixman"})
        self._read_session_env(sway)
        self.displays["SWAYSOCK"] = str(sock)
        wait_until(lambda: self.run(["swaymsg", "-t", "get_version"], check=False).returncode == 0
                   or not sway.running(), TIMEOUT, "sway's IPC")
        if self.outputs_wanted > 1:
            wait_until(lambda: len(self.outputs()) == self.outputs_wanted, TIMEOUT, f"{self.outputs_wanted} outputs")
            self._take_layout("sway started")

    def _start_kwin(self):
        kwin = self.bin / "kwin_wayland"
        shutil.copy(which("kwin_wayland"), kwin)  # a plain copy: no file capability; KWin knows itself by its name
        self._start_bus()
        # KWin grants ScreenShot2 only to a program whose desktop file lists the interface; the check
        # is off, as the only bus it answers on is the session's own (a socket in the 0700 folder).
        process = self.start_program("kwin", [kwin, "--virtual", "--xwayland", "--width", self.width, "--height",
                                              self.height, "--socket", "wayland-0", "--no-lockscreen",
                                              "--no-global-shortcuts", "--no-kactivities", self.bin / "session-env"],
                                     env={"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1"})
        self._read_session_env(process)

    def _start_mutter(self):
        self._start_bus()
        # GSettings in memory: the session reads the defaults, and writes nothing to a dconf database.
        process = self.start_program("mutter", ["mutter", "--headless", "--wayland", "--virtual-monitor",
                                                f"{self.width}x{self.height}", "--wayland-display", "wayland-0",
                                                "--", self.bin / "session-env", "--stay"],
                                     env={"GSETTINGS_BACKEND": "memory"})
        self._read_session_env(process)

    def _start_host(self):
        """The Xvfb the compositor is nested in, as root, with a cookie of its own (a file of the
        session's user, which it and this process read): its display in self.host."""
        cookie = self.run_dir / "host.xauth"
        # One entry for any display (FamilyWild): family, then address, number, name and data, each
        # a counted string.
        counted = lambda b: len(b).to_bytes(2, "big") + b
        secret = os.urandom(16)
        cookie.write_bytes((0xFFFF).to_bytes(2, "big") + counted(b"") + counted(b"") +
                           counted(b"MIT-MAGIC-COOKIE-1") + counted(secret))
        os.chown(cookie, self.uid, self.gid)
        cookie.chmod(0o600)
        self.host_display = start_xvfb(self.procs, SIZE, "-auth", str(cookie))
        number = self.host_display[1:].encode()
        # python-xlib takes no entry for any display: one for this display of this host as well.
        with cookie.open("ab") as file:
            file.write((256).to_bytes(2, "big") + counted(os.uname().nodename.encode()) +
                       counted(number.strip()) + counted(b"MIT-MAGIC-COOKIE-1") + counted(secret))
        self.host_xauthority = str(cookie)
        self.host = XDisplay(self.host_display, xauthority=self.host_xauthority)
        self.host.set_screen_saver_timeout(0)
        # The session's user is let in by name (as `xhost +si:localuser:USER` does): the compositor
        # needs no cookie, and sets XWayland's own for its clients.
        self.host.d.change_hosts(X.HostInsert, X.FamilyServerInterpreted, b"localuser\0" + USER.encode())
        self.host.d.sync()

    def _start_plasma(self):
        """kwin_wayland as startplasma-wayland starts it (with XWayland and global shortcuts), on
        the virtual backend, then the activity manager and plasmashell on its Wayland display, as
        the session starts them. KWin's checks of which program may use its screenshots and fake
        input are off: the only bus and display it answers on are the session's own (sockets in
        the 0700 folder)."""
        kwin = self.bin / "kwin_wayland"
        shutil.copy(which("kwin_wayland"), kwin)
        self._start_bus()
        process = self.start_program("kwin", [kwin, "--virtual", "--xwayland", "--width", self.width, "--height",
                                              self.height, "--socket", "wayland-0", "--no-lockscreen",
                                              self.bin / "session-env"],
                                     env={"QT_LOGGING_RULES": "kwin_scripting.debug=true",
                                          "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1",
                                          "KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1"})
        self._read_session_env(process)
        # The session starts the activity manager before the shell, which will not load without it
        # (the bus would start it without the session's displays).
        self.start_program("kactivitymanagerd", [KACTIVITYMANAGERD], env=PLASMA_ENV)
        self.start_program("plasmashell", ["plasmashell"], env=PLASMA_ENV)

    def _start_gnome(self):
        """gnome-shell --wayland --nested in the Xvfb on a system bus and a session bus of the
        session's own. It starts XWayland when a client first connects to the display it reserves
        (the lock file with its process id), with a cookie in its runtime folder."""
        self._start_host()
        system = self.run_dir / "system_bus"
        config = self.home / "system-bus.conf"
        config.write_text(
            '<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN" '
            '"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
            f"<busconfig><type>system</type><listen>unix:path={system}</listen><auth>EXTERNAL</auth>"
            '<policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/>'
            '<allow user="*"/></policy>'
            "</busconfig>\n")
        bus = self.start_program("system-bus", ["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile"])
        wait_until(lambda: system.exists() or not bus.running(), 10, "the system bus")
        self._start_bus()
        (self.home / "Desktop").mkdir(exist_ok=True)
        os.chown(self.home / "Desktop", self.uid, self.gid)
        self.base_env["DBUS_SYSTEM_BUS_ADDRESS"] = f"unix:path={system}"
        shell = self.start_program("gnome-shell", ["gnome-shell", "--wayland", "--nested", "--wayland-display",
                                                   "wayland-0"],
                                   env={**GNOME_ENV, "DISPLAY": self.host_display,
                                        "MUTTER_DEBUG_DUMMY_MODE_SPECS": f"{self.width}x{self.height}"})

        def displays():
            if not shell.running():
                raise RuntimeError(f"gnome-shell ended (see {shell.log})")
            numbers = [lock.name[len(".X"):-len("-lock")] for lock in Path("/tmp").glob(".X*-lock")
                       if _read(lock).strip() == str(shell.pid)]
            cookies = list(self.run_dir.glob(".mutter-Xwaylandauth.*"))
            return Seen(bool(numbers and cookies and (self.run_dir / "wayland-0").exists()),
                        f"display {numbers}, cookie {cookies}")
        wait_until(displays, TIMEOUT, "gnome-shell's Wayland display and XWayland's", interval=0.3)
        # It reserves more than one; clients are given the first.
        number = min((lock.name[len(".X"):-len("-lock")] for lock in Path("/tmp").glob(".X*-lock")
                      if _read(lock).strip() == str(shell.pid)), key=int)
        self.displays.update({"WAYLAND_DISPLAY": "wayland-0", "DISPLAY": ":" + number,
                              "XAUTHORITY": str(next(self.run_dir.glob(".mutter-Xwaylandauth.*")))})

    def _shell_up(self):
        """The shell's desktop drawn, with the pointer off it: GNOME's overview left with Escape;
        then the screen the same twice in a row, a second apart. Its picture is the session's
        desktop."""
        if self.compositor == "gnome":
            wait_until(lambda: self.screenshot()[self.height // 2].any(), TIMEOUT, "gnome-shell drawn")
            settle(1)
            self.input.move(self.width // 2, self.height // 2)
            self.input.key("Escape")
        self.input.move(0, self.height - 1)
        shots = [self.screenshot()]

        def still():
            settle(1)
            shots.append(self.screenshot())
            changed = differing(shots[-2], shots[-1], 0)
            return Seen(shots[-1].any() and not changed.any(), f"{int(changed.sum())} pixels changed")
        wait_until(still, 60, f"the {self.compositor} desktop drawn and still", interval=0)
        self.colour = shots[-1]

    def kwin_windows(self):
        """KWin's windows (its clientList, layer surfaces and all), as its scripting sees them: a
        script of the test's, loaded and started through KWin's Scripting interface, prints them to
        KWin's log as one line of JSON."""
        script = self.home / f"windows-{time.monotonic_ns()}.js"
        mark = f"LUMIDAL-WINDOWS-{script.stem}"
        script.write_text(
            "var out = [];\n"
            "var all = workspace.clientList();\n"
            "for (var i = 0; i < all.length; ++i) { var w = all[i]; out.push({caption: String(w.caption),"
            " resourceClass: String(w.resourceClass), x: w.x, y: w.y, width: w.width, height: w.height,"
            " normal: w.normalWindow, dock: w.dock, desktop: w.desktopWindow, skipTaskbar: w.skipTaskbar,"
            " skipSwitcher: w.skipSwitcher, skipPager: w.skipPager}); }\n"
            f"print('{mark} ' + JSON.stringify(out));\n")
        os.chown(script, self.uid, self.gid)
        call = ["gdbus", "call", "--session", "--dest", "org.kde.KWin"]
        answer = self.run(call + ["--object-path", "/Scripting", "--method", "org.kde.kwin.Scripting.loadScript",
                                  str(script), script.stem]).stdout
        if int(re.search(r"(-?\d+)", answer).group(1)) < 0:
            raise RuntimeError(f"KWin did not load the script: {answer}")
        self.run(call + ["--object-path", "/Scripting", "--method", "org.kde.kwin.Scripting.start"])
        log = self.procs.find("kwin").log

        def printed():
            for line in log.read_text(errors="replace").splitlines():
                if mark in line:
                    return json.loads(line.split(mark, 1)[1].strip().rstrip('"'))
            return None
        return wait_until(printed, 10, "KWin's script printed its windows")

    def _connect_xwayland(self):
        """XWayland answering, and this process connected to it. A lazily started one (sway's)
        starts with its first client; sway's has no cookie, and lets in the session's user alone:
        the user lets this process's (root) in as well, as `xhost +si:localuser:root` does."""
        compositor = self.procs.find({"plasma": "kwin", "gnome": "gnome-shell"}.get(self.compositor, self.compositor))
        me = pwd.getpwuid(os.geteuid()).pw_name
        grant = ("from Xlib import X, display\n"
                 "d = display.Display()\n"
                 f"d.change_hosts(X.HostInsert, X.FamilyServerInterpreted, b'localuser\\0{me}')\n"
                 "d.sync()\n")

        def connect():
            if compositor is None or not compositor.running():
                raise RuntimeError(f"{self.compositor} ended (see {compositor.log if compositor else self.procs.logs})")
            if "XAUTHORITY" not in self.displays:
                granted = self.run([sys.executable, "-c", grant], check=False)
                if granted.returncode != 0:
                    return Seen(False, (granted.stderr.strip().splitlines() or ["no answer"])[-1])
            try:
                return XDisplay(self.displays["DISPLAY"], xauthority=self.displays.get("XAUTHORITY"))
            except Exception as error:  # not up yet
                return Seen(False, repr(error))
        self.x = wait_until(connect, TIMEOUT, f"XWayland of {self.compositor} answering", interval=0.3)

    def toplevels(self):
        """sway's windows, as its tree lists them: (name, focused) of each, tiled or floating."""
        tree = json.loads(self.run(["swaymsg", "-t", "get_tree", "-r"]).stdout)
        found, pending = [], [tree]
        while pending:
            node = pending.pop()
            if node.get("type") in ("con", "floating_con") and node.get("name") is not None:
                found.append((node["name"], node.get("focused", False)))
            pending += node.get("nodes", []) + node.get("floating_nodes", [])
        return found

    # --- sway's outputs --------------------------------------------------------------------------

    def outputs(self):
        """sway's active outputs: name -> (x, y, width, height) in the layout."""
        outputs = json.loads(self.run(["swaymsg", "-t", "get_outputs", "-r"]).stdout)
        return {o["name"]: (o["rect"]["x"], o["rect"]["y"], o["rect"]["width"], o["rect"]["height"])
                for o in outputs if o.get("active")}

    def create_output(self):
        """A new output (sway puts it right of the others); its name."""
        before = set(self.outputs())
        self.run(["swaymsg", "create_output"])
        name = wait_until(lambda: next(iter(set(self.outputs()) - before), None), 10, "a new output")
        self._take_layout(f"{name} created")
        return name


    def remove_output(self, name):
        """Closes the output's window on the X11 backend's display, as a window manager closes it:
        sway loses the output, as when a monitor is unplugged."""
        from Xlib import X
        from Xlib.protocol import event
        host = self.output_host
        windows = host.windows(viewable=False)
        xid = next((w.xid for w in windows if w.name.endswith(" " + name)), None)
        check(xid is not None, f"the window of {name} on the X11 backend's display: {windows}")
        protocols, delete = host.atom("WM_PROTOCOLS"), host.atom("WM_DELETE_WINDOW")
        message = event.ClientMessage(window=host.window(xid), client_type=protocols,
                                      data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        host.window(xid).send_event(message)
        host.d.sync()
        wait_until(lambda: name not in self.outputs(), 10, f"{name} gone")
        self._take_layout(f"{name} removed")

    def _take_layout(self, what):
        """The screen is the layout's bounds from now on, as grim shoots it, and the pointer spans
        them."""
        rects = self.outputs().values()
        self.width = max(x + w for x, _, w, _ in rects)
        self.height = max(y + h for _, y, _, h in rects)
        if self.input_program and self.input:
            self.input.close()
            self.input = VirtualInput(self, self.input_program)
        evidence.step(f"  {what}: the outputs {self.outputs()}")

    # --- The screen ------------------------------------------------------------------------------

    def screenshot(self):
        """The whole output as rows of RGB."""
        if self.host:
            return self.host.grab()
        if self.compositor == "sway":
            out = self.run(["grim", "-t", "ppm", "-"], text=False).stdout
            return numpy.asarray(Image.open(io.BytesIO(out)).convert("RGB"))
        if self.compositor in ("kwin", "plasma"):
            return self._kwin_screenshot()
        raise RuntimeError("mutter offers no screenshot here (no wlr-screencopy; its ScreenCast needs PipeWire)")

    def grab(self, x, y, width, height):
        """The area of the output (rows of RGB); black where it lies off the output."""
        screen = self.screenshot()
        out = numpy.zeros((height, width, 3), numpy.uint8)
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + width), min(self.height, y + height)
        if x1 > x0 and y1 > y0:
            out[y0 - y:y1 - y, x0 - x:x1 - x] = screen[y0:y1, x0:x1]
        return out

    def _kwin_screenshot(self):
        """KWin writes the workspace's pixels, raw, into a pipe it is given and answers with their
        layout. The pipe is read while KWin writes (the pixels do not fit in it)."""
        read, write = os.pipe()
        chunks = []
        reader = threading.Thread(target=lambda: chunks.extend(iter(lambda: os.read(read, 1 << 20), b"")))
        reader.start()
        try:
            answer = self.run(["gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
                               "/org/kde/KWin/ScreenShot2", "--method", "org.kde.KWin.ScreenShot2.CaptureWorkspace",
                               "{}", str(write)], pass_fds=(write,), check=False)
        finally:
            os.close(write)
        reader.join(20)
        os.close(read)
        if answer.returncode != 0:
            raise RuntimeError(f"KWin took no screenshot: {answer.stderr.strip()}")
        layout = {k: int(v) for k, v in re.findall(r"'(width|height|stride|format)': <uint32 (\d+)>", answer.stdout)}
        data = b"".join(chunks)
        # Qt's 32-bit formats (RGB32 4, ARGB32 5, premultiplied 6) are B, G, R, A bytes here.
        if layout.get("format") not in (4, 5, 6) or len(data) != layout.get("stride", -1) * layout.get("height", 0):
            raise RuntimeError(f"KWin's screenshot is not what it said: {answer.stdout.strip()}, {len(data)} bytes")
        rows = numpy.frombuffer(data, numpy.uint8).reshape(layout["height"], layout["stride"] // 4, 4)
        return numpy.ascontiguousarray(rows[:, :layout["width"], 2::-1])


def _read(path):
    try:
        return path.read_text()
    except OSError:
        return ""


# The environment of KDE Plasma's shell, as its session sets it.
PLASMA_ENV = {"QT_QPA_PLATFORM": "wayland", "KDE_FULL_SESSION": "true", "KDE_SESSION_VERSION": "5",
              "XDG_CURRENT_DESKTOP": "KDE", "XDG_SESSION_DESKTOP": "KDE", "XDG_SESSION_TYPE": "wayland"}
KACTIVITYMANAGERD = "/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd"
# ... and of GNOME Shell's.
GNOME_ENV = {"XDG_CURRENT_DESKTOP": "GNOME", "XDG_SESSION_DESKTOP": "gnome", "XDG_SESSION_TYPE": "wayland",
             "GSETTINGS_BACKEND": "memory"}


def stop_pid(pid, timeout=5):
    """Ends a process that no registry knows (SIGTERM, then SIGKILL after the time)."""
    for number in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.kill(pid, number)
        except ProcessLookupError:
            return
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not Path(f"/proc/{pid}").exists() or _zombie(pid):
                return
            time.sleep(0.05)


def _zombie(pid):
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0] == "Z"
    except (OSError, IndexError):
        return True



class _AsUser:
    """The session's side of the registry for TestWindows: what it starts runs as the session's user."""

    def __init__(self, session):
        self.session = session

    def start(self, name, argv, env=None, **kwargs):
        return self.session.start_program(name, argv, env=env, **kwargs)


# --- Input ---------------------------------------------------------------------------------------

class VirtualInput:
    """sway's pointer and keyboard: virtual-input in the session, its commands on its standard input,
    each answered "ok" once the compositor has handled it."""

    def __init__(self, session, program):
        self.session = session
        self.process = session.start_program("virtual-input", [program, session.width, session.height],
                                             stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.position = (0, 0)
        self._pending = b""
        self._expect("ready", "its start")

    def _expect(self, word, what):
        line = self._answer(what)
        if line != word:
            raise RuntimeError(f"virtual-input said {line!r} to {what} (see {self.process.log})")

    def _answer(self, what, timeout=10):
        """Its next line of output, within the time; fails when it has ended, saying what it wrote."""
        out = self.process.popen.stdout.fileno()
        deadline = time.monotonic() + timeout
        while b"\n" not in self._pending:
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError(f"virtual-input did not answer {what} within {timeout} s (see {self.process.log})")
            if select.select([out], [], [], left)[0]:
                chunk = os.read(out, 4096)
                if not chunk:
                    raise RuntimeError(f"virtual-input ended at {what}: {self.process.output()[-500:]}")
                self._pending += chunk
        line, _, self._pending = self._pending.partition(b"\n")
        return line.decode().strip()

    def command(self, line):
        self.process.popen.stdin.write((line + "\n").encode())
        self.process.popen.stdin.flush()
        self._expect("ok", repr(line))

    def move(self, x, y):
        self.command(f"move {int(x)} {int(y)}")
        self.position = (int(x), int(y))

    def button(self, name, down):
        self.command(f"{'press' if down else 'release'} {name}")

    def click(self, name):
        self.command(f"click {name}")

    def key(self, name):
        self.command(f"key {name}")

    def close(self):
        if self.process.running():
            self.process.popen.stdin.close()
            self.process.wait(5)


class XtestInput:
    """KWin's and mutter's pointer as a test can move it: XWayland's, through XTEST."""

    BUTTONS = {"left": 1, "right": 3}

    def __init__(self, x):
        self.x = x
        self.position = (0, 0)

    def move(self, x, y):
        self.x.pointer_move(x, y)
        self.position = (int(x), int(y))

    def button(self, name, down):
        self.x.button(self.BUTTONS[name], down)

    def click(self, name):
        self.x.click(self.BUTTONS[name])

    def key(self, name):
        self.x.key(name)

    def close(self):
        pass


# --- Menus found on the screen -------------------------------------------------------------------

class Box:
    """A menu on the screen: the area its background colour fills, and that colour."""

    def __init__(self, left, top, right, bottom, background):
        self.left, self.top, self.right, self.bottom = left, top, right, bottom
        self.background = background

    def area(self, image):
        return image[self.top:self.bottom, self.left:self.right]

    def __repr__(self):
        return f"{self.right - self.left}x{self.bottom - self.top}+{self.left}+{self.top}"


def differing(a, b, threshold=12):
    return (numpy.abs(a.astype(numpy.int16) - b.astype(numpy.int16)) > threshold).any(axis=2)


class MenuSeen:
    """What a search for a menu found: its box, or why there is none."""

    def __init__(self, box=None, why=""):
        self.box, self.why = box, why

    def __bool__(self):
        return self.box is not None

    def __str__(self):
        return f"a menu at {self.box}" if self.box else self.why


def find_menu(before, after, outside=(), least=3000):
    """The menu that `after` shows and `before` did not: the pixels of the colour that most of the
    pixels that changed outside the boxes given have now (a menu's background fills most of it),
    and had not before, as far as they fill rows and columns. Outside the boxes: the clock ticks
    meanwhile, and a parent menu highlights a row; the menu itself may lie over either. A MenuSeen
    without a box when fewer than `least` pixels changed so."""
    changed = differing(before, after)
    for box in outside:
        changed[max(0, box.top - 2):box.bottom + 2, max(0, box.left - 2):box.right + 2] = False
    count = int(changed.sum())
    if count < least:
        return MenuSeen(why=f"{count} pixels changed")
    pixels = after[changed].astype(numpy.int32)
    values, counts = numpy.unique((pixels[:, 0] << 16) | (pixels[:, 1] << 8) | pixels[:, 2], return_counts=True)
    if counts.max() < least:
        return MenuSeen(why=f"{count} pixels changed, no colour fills {least} of them")
    value = int(values[counts.argmax()])
    background = numpy.broadcast_to(numpy.array([value >> 16, (value >> 8) & 255, value & 255]), after.shape)
    filled = ~differing(after, background, 2) & differing(before, background, 2)
    rows, columns = filled.sum(axis=1), filled.sum(axis=0)
    # A tenth: where the menu lies over pixels of its own colour, its rows and columns fall short.
    ys = numpy.nonzero(rows >= rows.max() * 0.1)[0]
    xs = numpy.nonzero(columns >= columns.max() * 0.1)[0]
    return MenuSeen(Box(int(xs.min()), int(ys.min()), int(xs.max()) + 1, int(ys.max()) + 1,
                        tuple(int(c) for c in background[0, 0])))


def menu_rows(image, box, margin=6):
    """The rows of the menu's items, top to bottom, as (top, bottom): the bands of rows where
    anything but the background shows (the item's text, its check box, its arrow), bands less than
    3 pixels apart taken as one. A band no more than 3 pixels high is left out where it crosses the
    menu (a separator) or lies at its top or bottom edge (the rounding of its corners)."""
    area = image[box.top:box.bottom, box.left + margin:box.right - margin]
    content = differing(area, numpy.broadcast_to(numpy.array(box.background), area.shape))
    filled = content.sum(axis=1)
    bands, start, gap = [], None, 0
    for y, count in enumerate(filled):
        if count:
            if start is None:
                start = y
            gap, end = 0, y + 1
        elif start is not None:
            gap += 1
            if gap >= 3:
                bands.append((start, end))
                start = None
    if start is not None:
        bands.append((start, end))
    width, height = area.shape[1], area.shape[0]
    return [(box.top + a, box.top + b) for a, b in bands
            if not (b - a <= 3 and (filled[a:b].max() >= width // 2 or a <= 2 or b >= height - 2))]


class ScreenMenus:
    """The clock's menus on sway, driven by the pointer, found on the screen: the keys of a virtual
    keyboard do not reach the menu of a layer surface that takes no keyboard focus (sway gives them
    to the focused window). Each menu is found as the area its background colour fills where the
    screen changed when it opened; its items' rows are the bands of its content, held to the
    program's menu tree (menu-probe); the row chosen must highlight under the pointer before it is
    clicked."""

    def __init__(self, session):
        self.session = session
        self.boxes = []

    @property
    def input(self):
        """The session's pointer and keyboard, which a change of its outputs makes anew."""
        return self.session.input

    def pointer_away(self):
        self.input.move(0, self.session.height - 1)

    def glide(self, x, y, step=4):
        """The pointer to the point in steps of a few pixels, as a hand moves it: GTK's menus select
        an item on motion within it, and take no notice of a pointer that jumps onto one."""
        x0, y0 = self.input.position
        steps = max(1, max(abs(x - x0), abs(y - y0)) // step)
        for i in range(1, steps + 1):
            self.input.move(x0 + (x - x0) * i // steps, y0 + (y - y0) * i // steps)
            settle(0.005)

    def stable(self, box, timeout=3, what="the menu drawn"):
        """A screenshot once the box shows the same in two in a row."""
        shots = [self.session.screenshot()]

        def condition():
            shots.append(self.session.screenshot())
            return not differing(box.area(shots[-2]), box.area(shots[-1]), 0).any()
        wait_until(condition, timeout, what, interval=0.05)
        return shots[-1]

    def open(self, point, clock_box):
        """A right click at the point opens a menu; its box, and a screenshot of it without the
        pointer over it."""
        self.pointer_away()
        before = self.session.screenshot()
        self.input.move(*point)
        self.input.click("right")
        seen = wait_until(lambda: find_menu(before, self.session.screenshot(), [clock_box]), 5,
                          f"a menu opened by a right click at {point}")
        self.pointer_away()
        box = seen.box
        image = self.stable(box)
        self.boxes = [box]
        return box, image

    def highlighted(self, box, reference, y):
        """A condition: the row at y of the menu highlights (its band differs from the reference
        across most of the menu's width, but for the pointer's picture)."""
        px = self.input.position[0]

        def condition():
            shot = self.session.screenshot()
            changed = differing(box.area(reference), box.area(shot))
            keep = numpy.ones(changed.shape[1], bool)
            keep[max(0, px - 4 - box.left):max(0, px + 36 - box.left)] = False
            share = changed[:, keep].mean(axis=1) if keep.any() else changed.mean(axis=1)
            row = y - box.top
            ok = bool(share[row] >= 0.6)
            return Seen(ok, f"{share[row]:.0%} of the row at y {y} changed")
        return condition

    def choose(self, point, clock_box, items, levels):
        """Opens the menu at the point and chooses the item of the path (items, from the top down),
        each level's items given (levels)."""
        box, image = self.open(point, clock_box)
        for depth, (item, level) in enumerate(zip(items, levels)):
            rows = menu_rows(image, box)
            shown = [m for m in level if not m.separator]
            if len(rows) != len(shown):
                raise AssertionError(f"the menu at {box} shows {len(rows)} rows, the program's has {len(shown)} items "
                                     f"({[m.caption for m in shown]})")
            top, bottom = rows[shown.index(item)]
            y = (top + bottom) // 2
            x = box.left + (box.right - box.left) // 3
            if depth:
                # Along the parent's row into the submenu first, as a hand goes.
                self.glide(box.left + 6 if box.left >= self.input.position[0] else box.right - 6,
                           self.input.position[1])
            else:
                # From beside the menu, at the row's height.
                self.input.move(box.left - 4 if box.left >= 4 else box.right + 4, y)
            self.glide(x, y)
            wait_until(self.highlighted(box, image, y), 3, f"{item.caption!r} highlighted under the pointer")
            evidence.step(f"    {item.caption!r}: row {shown.index(item) + 1} of {len(rows)}, y {top} to {bottom} "
                          f"in the menu at {box}")
            if not item.items:
                evidence.shoot("menu-" + "/".join(m.caption for m in items))
                self.input.click("left")
                self.pointer_away()
                return
            seen = wait_until(lambda: find_menu(image, self.session.screenshot(), [clock_box, *self.boxes],
                                                least=1000), 3, f"the submenu of {item.caption!r} opened")
            box = seen.box
            self.boxes.append(box)
            image = self.stable(box, what=f"the submenu of {item.caption!r} drawn")

    def closed(self):
        """A condition: none of the menus opened shows any more (their boxes show their background
        colour in less than half their pixels)."""
        def condition():
            shot = self.session.screenshot()
            shares = [float((~differing(b.area(shot), numpy.broadcast_to(numpy.array(b.background),
                                                                         b.area(shot).shape), 2)).mean())
                      for b in self.boxes]
            return Seen(all(s < 0.5 for s in shares), f"menu backgrounds fill {[f'{s:.0%}' for s in shares]}")
        return condition


# --- The clock -----------------------------------------------------------------------------------

class WaylandClock(Clock):
    """build/native/app/lumidal in the session, as its user: on sway and KWin a layer surface (seen
    through the compositor's screenshots), on mutter an X11 window through XWayland (read through
    XWayland alone). Its settings file is in the user's home, owned by the user."""

    def __init__(self, build, session, workdir):
        self.session = session
        self.config = session.home / "config"
        self.config.mkdir(exist_ok=True)
        os.chown(self.config, session.uid, session.gid)
        super().__init__(build, SettingsFile(self.config / "lumidal/settings.ini", owner=(session.uid, session.gid)),
                         session.colour, (session.width, session.height))
        self.x = session.x
        self.program = session.install(build.program)
        self.log = workdir / "clock.log"
        self.env = {"XDG_CONFIG_HOME": str(self.config), "NO_AT_BRIDGE": "1"}
        if "DBUS_SESSION_BUS_ADDRESS" not in session.env:
            # No session bus (GLib would start one, and leave it running).
            self.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
        # The menus of a layer surface are found on the screen and driven with the pointer.
        self.menus = ScreenMenus(session) if session.compositor in ("sway", "plasma") else None
        # The X11 windows of the session alone, before any clock.
        self.bare_count = self.visible_count()


    @property
    def input(self):
        """The session's pointer and keyboard, which a change of its outputs makes anew."""
        return self.session.input
    def start(self, env=None):
        self.process = self.session.start_program("clock", [self.program], env={**self.env, **(env or {})},
                                                  log=self.log)
        return self.process

    def output(self):
        return self.log.read_text(errors="replace") if self.log.exists() else ""

    def dismiss_error_box(self, value):
        """The start's error box, captioned with the application's title, says what the store says
        of a value of the wrong type; a window of sway's, it has the keyboard, and Return closes it."""
        caption = "Quorvane Desktop Clock"
        wait_until(lambda: [t for t in self.session.toplevels() if t[0] == caption and t[1]], 20,
                   f"an error box captioned {caption!r}, focused")
        evidence.shoot("error-box")
        message = f"lumidal: Ungültiger Datentyp für '{value}'"
        check(message in self.output().splitlines(), f"the message is {message!r}: {self.output()!r}")
        self.input.key("Return")
        wait_until(lambda: not [t for t in self.session.toplevels() if t[0] == caption], 5,
                   "Return closed the error box")

    # --- The screen ------------------------------------------------------------------------------

    def grab(self, place, side):
        return self.session.grab(place[0], place[1], side, side)

    @contextlib.contextmanager
    def beneath(self, colour):
        """Within the block the clock's place has that colour beneath it (a window), not the
        desktop's: what the screen shows of it, and of its absence, is held to that colour."""
        saved, self.desktop = self.desktop, tuple(colour)
        try:
            yield
        finally:
            self.desktop = saved

    def clock_box(self, place, look):
        side = self.side(look)
        return Box(place[0], place[1], place[0] + side, place[1] + side, None)

    # --- XWayland (mutter's clock is an X11 window there) ----------------------------------------

    def windows(self):
        """The clock's X11 windows shown in XWayland (their text is "Lumidal"): none on a
        compositor where the clock is a layer surface."""
        return self.x.windows(name="Lumidal")

    def visible_count(self):
        return len(self.x.windows())

    def takes_input(self, point):
        """Whether a clock window's input shape holds the point of the screen: until its first frame
        the window takes none, and a click there goes to what lies beneath."""
        for window in self.windows():
            x, y = point[0] - window.x, point[1] - window.y
            try:
                rectangles = self.x.window(window.xid).shape_get_rectangles(shape.SK.Input).rectangles
            except XError:
                continue
            if any(r.x <= x < r.x + r.width and r.y <= y < r.y + r.height for r in rectangles):
                return True
        return False

    def expect_state(self, has, has_not=(), hold=0.0):
        """As X11Clock.expect_state, for the clock's X11 window in XWayland."""
        xid = wait_until(lambda: (self.windows() or [None])[0], 10, "a clock window shown in XWayland").xid
        return expect_window_state(self.x, xid, has, has_not, hold)

    # --- The pointer and the menu ----------------------------------------------------------------

    def pointer_away(self):
        """The pointer to the bottom left corner, off every clock (resting on one, it has the date
        shown); its picture there lies off the output but for a few rows of its tip. Nested in an
        Xvfb, XWayland's pointer too, which XTEST moves on its own (the menus' keys and clicks on
        mutter's X11 clock) and which the X11 clients take to be where it was last seen."""
        self.input.move(0, self.screen_size[1] - 1)
        if self.session.host:
            self.x.pointer_move(0, self.screen_size[1] - 1)

    def drag(self, start, dx, dy, steps=10):
        """Presses the left button at the point, moves in steps, releases: on a layer surface the
        clock stays where it is while it is dragged, and moves when the button is released. Nested
        in an Xvfb, the X11 clock follows XWayland's pointer until the release has reached it: the
        pointer moves away once the clock has stored the place where the drag ends (a lone clock's),
        or its window stands there."""
        x, y = start
        before = {(w.x, w.y) for w in self.windows()} if self.session.host else set()
        self.input.move(x, y)
        self.input.button("left", True)
        for i in range(1, steps + 1):
            self.input.move(x + dx * i // steps, y + dy * i // steps)
            settle(0.02)
        self.input.button("left", False)
        if len(before) == 1:
            (bx, by), = before
            wait_until(lambda: self.store.matches("Settings", {"PosLeft": bx + dx, "PosTop": by + dy}), 5,
                       f"the drag's end stored: {(bx + dx, by + dy)}")
        elif before:
            wait_until(lambda: Seen(any((w.x - dx, w.y - dy) in before for w in self.windows()),
                                    f"clock windows {self.windows()}"), 5, f"the clock's window moved by {dx}, {dy}")
            settle(0.1)
        self.pointer_away()

    def menu_open(self, place, look):
        """A condition: a menu shows beside the clock at the place (anything that was not there
        before, outside the clock, mostly of one colour)."""
        box = self.clock_box(place, look)
        before = self.session.screenshot()
        return lambda: find_menu(before, self.session.screenshot(), [box])

    # An X11 window's menu (mutter's clock) opens as X11Clock.open_menu sees it.
    open_menu = X11Clock.open_menu
    windows_per_clock = X11Clock.windows_per_clock

    def choose(self, place, path, look=None, number=1, count=1, at=None):
        """Chooses the menu item of the path (menu.Menu.path) on the clock at the place: a right
        click on its bezel (or at the point `at`), then on sway the pointer along the rows found on the screen; on mutter,
        whose clock is an X11 window, the keys through XTEST as on an X display (X11Clock.choose).
        `number` is the clock's number, `count` the program's clocks, which enable Remove Clock and
        New Clock."""
        if self.session.compositor in ("mutter", "gnome"):
            look = look or self.look()
            point = at or self.bezel_point(place, look)
            wait_until(lambda: self.takes_input(point), 20, f"the clock's window takes input at {point}")
            return X11Clock.choose(self, place, path, look, number, count, at)
        if self.menus is None:
            raise NotImplementedError(f"no pointer reaches a layer surface on {self.session.compositor}")
        look = look or self.look()
        enabled = {"Remove Clock": number != 1, "New Clock": count < 12}
        items = self.build.menu.path(path)
        levels = [self.build.menu.items] + [m.items for m in items[:-1]]
        for item in items:
            if not enabled.get(item.caption, item.enabled):
                raise ValueError(f"{item.caption!r} is disabled")
        self.menus.choose(at or self.bezel_point(place, look), self.clock_box(place, look), items, levels)
        wait_until(self.menus.closed(), 5, f"the menu closed after {path!r}")
        evidence.step(f"  chose {path!r}")

    def close(self, place, look=None, timeout=10):
        self.choose(place, "Close", look)
        self.wait_end(timeout)
