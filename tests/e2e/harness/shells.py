"""The desktop shells people run, each on a virtual X display of a test's own (xsession.XSession),
started as its session starts it: its window manager, its desktop (the wallpaper window and icons)
and its panel, with its own XDG_CURRENT_DESKTOP, a session bus and a fresh home and settings folder.

  plasma       KDE Plasma: kwin_x11 and plasmashell
  gnome        GNOME: gnome-shell --x11 (its top bar; the wallpaper drawn by the shell itself)
  gnome-icons  GNOME with its desktop-icons extension (a wallpaper window of the extension's own)
  xfce         Xfce: xfwm4 (compositing), xfdesktop and xfce4-panel
  lxde         LXDE: openbox, pcmanfm --desktop and lxpanel (no compositing manager)
  lxqt         LXQt: openbox, pcmanfm-qt --desktop and lxqt-panel (no compositing manager)
  mate         MATE: marco (compositing), caja's desktop and mate-panel
  cinnamon     Cinnamon: cinnamon (its window manager and panel in one) and nemo-desktop

Each shell shows its own default wallpaper: once the desktop is up and its picture holds still, the
session keeps that picture (wallpaper), which the clock's translucent pixels are held to.
"""
import time
from dataclasses import dataclass, field

import numpy

from . import evidence, processes
from .waiting import Seen, wait_until
from .xsession import XSession


@dataclass
class Shell:
    desktop: str                     # its XDG_CURRENT_DESKTOP
    window_manager: list             # how its session starts the window manager
    wm_name: str                     # the name on the window manager's check window
    programs: list = field(default_factory=list)   # what the session starts next, in turn
    env: dict = field(default_factory=dict)
    settings: list = field(default_factory=list)   # GSettings (schema, key, value) set before the start
    system_bus: bool = False         # whether it needs a system bus (gnome-shell ends without one)
    desktop_window: bool = True      # whether it maps a window of the desktop's type
    composited: bool = True          # whether its session runs a compositing manager
    leave_overview: bool = False     # whether it starts in an overview, which Escape leaves


GNOME = dict(desktop="GNOME", window_manager=["gnome-shell", "--x11", "--replace"], wm_name="GNOME Shell",
             system_bus=True, leave_overview=True)

SHELLS = {
    "plasma": Shell("KDE", ["kwin_x11", "--replace"], "KWin", [["plasmashell"]],
                    env={"QT_QPA_PLATFORM": "xcb", "KDE_FULL_SESSION": "true", "KDE_SESSION_VERSION": "5"}),
    "gnome": Shell(**GNOME, desktop_window=False, settings=[("org.gnome.shell", "enabled-extensions", "[]")]),
    "gnome-icons": Shell(**GNOME, settings=[("org.gnome.shell", "enabled-extensions", "['ding@rastersoft.com']")]),
    "xfce": Shell("XFCE", ["xfwm4", "--compositor=on"], "Xfwm4", [["xfdesktop"], ["xfce4-panel"]]),
    "lxde": Shell("LXDE", ["openbox", "--sm-disable"], "Openbox",
                  [["pcmanfm", "--desktop", "--profile", "LXDE"], ["lxpanel", "--profile", "LXDE"]], composited=False),
    "lxqt": Shell("LXQt", ["openbox", "--sm-disable"], "Openbox", [["pcmanfm-qt", "--desktop"], ["lxqt-panel"]],
                  env={"QT_QPA_PLATFORM": "xcb"}, composited=False),
    "mate": Shell("MATE", ["marco", "--replace", "--composite"], "Metacity (Marco)",
                  [["caja", "--force-desktop", "-n"], ["mate-panel"]]),
    "cinnamon": Shell("X-Cinnamon", ["cinnamon", "--replace"], "Mutter (Muffin)", [["nemo-desktop"]],
                      settings=[("org.nemo.preferences", "treat-root-as-normal", "true")]),
}

SYSTEM_BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:path={socket}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/><allow user="*"/></policy></busconfig>
"""


class ShellSession(XSession):
    def __init__(self, workdir, shell, test_window=None):
        super().__init__(workdir, desktop=shell, compositor=False, test_window=test_window)
        self.shell = SHELLS[shell]
        self.home = self.workdir / "home"
        self.system_bus_address = None
        self.wallpaper = None
        self.overview_opened = False

    def manager_env(self):
        env = {**super().manager_env(), **self.shell.env, "HOME": str(self.home),
               "XDG_CURRENT_DESKTOP": self.shell.desktop, "XDG_DATA_HOME": str(self.home / ".local/share"),
               "XDG_CACHE_HOME": str(self.home / ".cache"), "XDG_CONFIG_HOME": str(self.home / ".config")}
        if self.system_bus_address:
            env["DBUS_SYSTEM_BUS_ADDRESS"] = self.system_bus_address
        return env

    def start_desktop(self):
        for folder in ["Desktop", ".config/autostart", ".local/share", ".cache"]:
            (self.home / folder).mkdir(parents=True, exist_ok=True)
        if self.shell.system_bus:
            self.start_system_bus()
        self.start_session_bus()
        for schema, key, value in self.shell.settings:
            processes.run(["gsettings", "set", schema, key, value], env=self.manager_env())
        manager = self.procs.start(self.desktop, self.shell.window_manager, env=self.manager_env())
        wait_until(lambda: self.x.wm_name() == self.shell.wm_name or not manager.running(), 60,
                   f"{self.desktop}: {self.shell.wm_name} running")
        if not manager.running():
            raise RuntimeError(f"{self.desktop} ended at its start:\n{manager.output()[-2000:]}")
        for argv in self.shell.programs:
            self.procs.start(argv[0], argv, env=self.manager_env())
        wait_until(self.up, 60, f"{self.desktop}: the panel's rows reserved and the desktop shown")
        if self.shell.leave_overview:
            wait_until(self.out_of_overview, 30, f"{self.desktop}: Escape leaves the overview", interval=1)
        wait_until(self.still, 30, f"{self.desktop}: the desktop's picture holds still", interval=0.5)
        evidence.step(f"  {self.desktop} up: work area {self.work_area()}")

    def start_system_bus(self):
        socket = self.workdir / "system-bus"
        socket.unlink(missing_ok=True)
        config = self.workdir / "system-bus.conf"
        config.write_text(SYSTEM_BUS.format(socket=socket))
        bus = self.procs.start("system-bus", ["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile"])
        wait_until(lambda: socket.exists() or not bus.running(), 10, "the system bus")
        self.system_bus_address = f"unix:path={socket}"

    def out_of_overview(self):
        """Whether GNOME Shell says its overview, which it opens once its start's animation is done,
        has opened and closed again; Escape while it is open."""
        reply = processes.run(["gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path",
                               "/org/gnome/Shell", "--method", "org.freedesktop.DBus.Properties.Get", "org.gnome.Shell",
                               "OverviewActive"], env=self.manager_env(), check=False)
        if "true" in reply.stdout:
            self.overview_opened = True
            self.x.key("Escape")
        elif "false" in reply.stdout and self.overview_opened:
            return True
        return Seen(False, f"the overview (opened: {self.overview_opened}): {reply.stdout.strip() or reply.stderr.strip()}")

    def work_area(self):
        """The work area of the first workspace: x, y, width, height."""
        return tuple((self.x.root_property("_NET_WORKAREA") or [0, 0, self.x.width, self.x.height])[:4])

    def up(self):
        area = self.work_area()
        desktops = [w for w in self.x.windows() if "DESKTOP" in self.x.window_type(w.xid)]
        return Seen(area != (0, 0, self.x.width, self.x.height) and (desktops or not self.shell.desktop_window),
                    f"work area {area}, desktop windows {desktops}")

    def still(self):
        """Whether two pictures of the screen a second apart are alike in the work area; the second is
        kept as the wallpaper's."""
        x, y, width, height = self.work_area()
        first = self.x.grab()
        time.sleep(1)
        second = self.x.grab()
        differ = int((first[y:y + height, x:x + width] != second[y:y + height, x:x + width]).any(axis=2).sum())
        self.wallpaper = second
        return Seen(differ == 0, f"{differ} pixels of the work area changed within a second")

    def picture_with(self, colour, geometry):
        """The wallpaper's picture with a window of one colour at geometry (width, height, x, y)."""
        picture = numpy.array(self.wallpaper)
        width, height, x, y = geometry
        picture[y:y + height, x:x + width] = colour
        return picture
