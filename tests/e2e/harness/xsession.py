"""A virtual X display of a test's own: Xvfb at 1280 x 1024 with a desktop of the test's choice,
all in one colour of the suite's, so that nothing on the screen but the program under test differs
from it.

The desktops, each as its own window manager and compositing manager run it on a session bus of
its own:
  openbox     openbox, with xcompmgr unless compositor=False (a bare desktop: the root window)
  xfwm4       Xfce's window manager, compositing itself, with xfdesktop (Xfce's real desktop window)
  mutter      GNOME's (mutter --x11), with a wallpaper window as GNOME's desktop shell maps one
  kwin        KDE Plasma's (kwin_x11), with a wallpaper window as plasmashell maps one
  none        no window manager (the Windows program's display)
"""
import os
import subprocess
from pathlib import Path

from . import evidence, processes
from .waiting import Seen, wait_until
from .x11 import XDisplay

SIZE = (1280, 1024)
# A screen twice as wide, whose one RandR output ("screen") a test can narrow to SIZE and widen again
# at run time (XSession.set_screen_size): a monitor that loses its right half and gets it back.
WIDE = (2560, 1024)


def png_writer(grab):
    """A function that writes what grab() returns (rows of RGB) to a PNG file."""
    def write(path):
        from PIL import Image
        Image.fromarray(grab()).save(path)
    return write


def start_xvfb(procs, size, *options):
    """Starts Xvfb at that size on a display number it picks free, and returns its name (":N").
    Without -noreset it would reset, and forget the desktop colour, whenever its last client leaves."""
    read, write = os.pipe()
    xvfb = procs.start("Xvfb", ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % size, "-nolisten",
                                "tcp", "-noreset", *options], pass_fds=(write,))
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                raise RuntimeError(f"Xvfb did not start:\n{xvfb.output()}")
            number += chunk
    return ":" + number.decode().strip()


class TestWindows:
    """The suite's own windows (tests/e2e/TestWindow.c): a window of one colour, ordinary or a desktop
    shell's wallpaper, started on a display and known by the id it prints once mapped."""

    def __init__(self, program, procs, env):
        self.program, self.procs, self.env = program, procs, env
        self.count = 0

    def open(self, colour, geometry=None, desktop=False, panel=None, timeout=10):
        """An ordinary window at geometry (width, height, x, y), the wallpaper window (desktop), or a
        panel of that many rows along the screen's top edge."""
        self.count += 1
        name = "wallpaper" if desktop else "panel" if panel else f"window-{self.count}"
        argv = [self.program]
        if desktop:
            argv += ["--desktop"]
        elif panel:
            argv += ["--panel", str(panel)]
        else:
            argv += ["--geometry", "%dx%d+%d+%d" % geometry]
        argv += ["%02X%02X%02X" % tuple(colour)]
        process = self.procs.start(name, argv, env=self.env, stdout=None)
        wait_until(lambda: process.output().startswith("0x") or not process.running(), timeout,
                   f"the test window {name} mapped")
        if not process.running():
            raise RuntimeError(f"{name} ended: {process.output()}")
        process.xid = int(process.output().split()[0], 16)
        return process


class XSession:
    def __init__(self, workdir, desktop="openbox", compositor=True, colour=(128, 128, 128), test_window=None,
                 size=SIZE):
        self.workdir = Path(workdir)
        self.size = size
        self.desktop = desktop
        self.compositor = compositor and desktop in ("openbox", "none")
        self.colour = tuple(colour)
        self.procs = processes.Processes(self.workdir / "logs")
        self.test_window_program = test_window
        self.x = None
        self.bus_address = None

    # --- Start and stop --------------------------------------------------------------------------

    def start(self):
        display_file = self.workdir / "display"
        display_file.unlink(missing_ok=True)
        self.display = start_xvfb(self.procs, self.size)
        self.env = {**os.environ, "DISPLAY": self.display}
        self.env.pop("WAYLAND_DISPLAY", None)
        self.x = XDisplay(self.display)
        self.x.set_root_colour(self.colour)
        # No screen saver unless a test turns it on: a long test must not be put to sleep.
        self.x.set_screen_saver_timeout(0)
        self.windows = TestWindows(self.test_window_program, self.procs, self.env)
        evidence.current() and evidence.current().add_screen("x11", png_writer(self.x.grab))
        self.start_desktop()
        return self

    def start_desktop(self):
        if self.desktop != "none":
            self.start_window_manager()
        if self.compositor:
            self.start_compositor()
        if self.desktop in ("mutter", "kwin"):
            self.windows.open(self.colour, desktop=True)
        elif self.desktop == "xfwm4":
            self.start_xfdesktop()
        wait_until(self.bare, 30, f"the {self.desktop} desktop shows its colour alone")

    def stop(self):
        if evidence.current():
            evidence.current().remove_screen("x11")
        if self.x:
            self.x.close()
        self.procs.stop_all()

    def xrandr(self, *argv):
        return subprocess.run(["xrandr", *argv], env=self.env, check=True, capture_output=True, text=True).stdout

    def add_screen_mode(self, width, height):
        """Gives Xvfb's one output ("screen") a mode of that size, at most the size Xvfb started with."""
        mode = f"{width}x{height}"
        if mode not in self.xrandr():
            self.xrandr("--newmode", mode, "0", str(width), "0", "0", "0", str(height), "0", "0", "0")
            self.xrandr("--addmode", "screen", mode)
        return mode

    def set_screen_size(self, width, height):
        """Gives Xvfb's one output the mode of that size, and the screen that size: GDK follows it, as
        it follows a monitor's change, where RandR monitors of Xvfb's own (--setmonitor) send no
        event."""
        mode = self.add_screen_mode(width, height)
        self.xrandr("--output", "screen", "--mode", mode, "--fb", mode)
        self.screen_resized(width, height)

    def screen_resized(self, width, height):
        self.x.width, self.x.height = width, height
        evidence.step(f"  the screen is {width}x{height}")

    # --- The desktop -----------------------------------------------------------------------------

    def start_session_bus(self):
        socket = self.workdir / "bus"
        socket.unlink(missing_ok=True)
        self.bus_address = f"unix:path={socket}"
        # What the bus starts (xfconfd, the settings of xfdesktop) reads the desktop's own folders.
        bus = self.procs.start("session-bus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                               "--address=" + self.bus_address], env=self.manager_env())
        wait_until(lambda: socket.exists() or not bus.running(), 10, "the session bus")

    def manager_env(self):
        return {**self.env, "DBUS_SESSION_BUS_ADDRESS": self.bus_address or "disabled:", "NO_AT_BRIDGE": "1",
                "XDG_SESSION_TYPE": "x11", "XDG_CONFIG_HOME": str(self.workdir / "desktop-config")}

    MANAGERS = {
        "openbox": (["openbox", "--sm-disable"], "Openbox"),
        "xfwm4": (["xfwm4", "--compositor=on"], "Xfwm4"),
        "mutter": (["mutter", "--x11", "--replace", "--sm-disable"], "Mutter"),
        "kwin": (["kwin_x11", "--replace"], "KWin"),
    }

    def start_window_manager(self):
        argv, name = self.MANAGERS[self.desktop]
        if self.desktop != "openbox":
            self.start_session_bus()
        manager = self.procs.start(self.desktop, argv, env=self.manager_env())
        wait_until(lambda: self.x.wm_name() == name or not manager.running(), 30, f"{self.desktop} running")
        if not manager.running():
            raise RuntimeError(f"{self.desktop} ended at its start:\n{manager.output()[-2000:]}")

    def start_compositor(self):
        compositor = self.procs.start("xcompmgr", ["xcompmgr"], env=self.env)
        selection = self.x.atom("_NET_WM_CM_S0")
        wait_until(lambda: self.x.d.get_selection_owner(selection) != 0 or not compositor.running(), 10,
                   "xcompmgr owning the compositing selection")

    def start_xfdesktop(self):
        """xfdesktop with a backdrop of the desktop colour on every workspace and no icons, through
        its settings channel in the desktop's own configuration folder."""
        folder = self.workdir / "desktop-config/xfce4/xfconf/xfce-perchannel-xml"
        folder.mkdir(parents=True, exist_ok=True)
        rgba = "".join(f'<value type="double" value="{c / 255:.6f}"/>' for c in self.colour)
        backdrop = ('<property name="color-style" type="int" value="0"/>'
                    '<property name="image-style" type="int" value="0"/>'
                    f'<property name="rgba1" type="array">{rgba}<value type="double" value="1"/></property>')
        workspaces = "".join(f'<property name="workspace{i}" type="empty">{backdrop}</property>' for i in range(4))
        (folder / "xfce4-desktop.xml").write_text(
            '<?xml version="1.0" encoding="UTF-8"?>\n<channel name="xfce4-desktop" version="1.0">'
            '<property name="desktop-icons" type="empty"><property name="style" type="int" value="0"/></property>'
            '<property name="backdrop" type="empty"><property name="screen0" type="empty">'
            f'<property name="monitorscreen" type="empty">{workspaces}</property>'
            '</property></property></channel>\n')
        xfdesktop = self.procs.start("xfdesktop", ["xfdesktop"], env=self.manager_env())
        # Its window: a child of the root window, or of a frame of xfwm4's, which frames it while it
        # composites itself.
        wait_until(lambda: self.x.windows(name="Desktop") or not xfdesktop.running(), 30, "xfdesktop's window")

    def bare(self):
        """Whether the whole screen shows the desktop colour alone: what every desktop has to show
        before a test puts anything on it."""
        screen = self.x.grab()
        wrong = int((screen != self.colour).any(axis=2).sum())
        return Seen(wrong == 0, f"{wrong} pixels are not the desktop colour")

    def start_xsettings(self, settings):
        """xsettingsd serving the settings (name -> value); change_xsettings() serves new ones."""
        self.xsettings_file = self.workdir / "xsettingsd.conf"
        self._write_xsettings(settings)
        process = self.procs.start("xsettingsd", ["xsettingsd", "-c", self.xsettings_file], env=self.env)
        selection = self.x.atom("_XSETTINGS_S0")
        wait_until(lambda: self.x.d.get_selection_owner(selection) != 0 or not process.running(), 10,
                   "xsettingsd owning the XSETTINGS selection")
        return process

    def _write_xsettings(self, settings):
        self.xsettings_file.write_text("".join(f"{name} {value}\n" for name, value in settings.items()))

    def change_xsettings(self, settings):
        self._write_xsettings(settings)
        self.procs.find("xsettingsd").signal(1)  # SIGHUP: read the file again

