"""An X display as the tests see and drive it, through python-xlib: its windows and their
properties, the window manager's hints (EWMH), the pointer and the keyboard (XTEST), and its pixels
(GetImage on the root window, which holds what a compositing manager composed).
"""
import os
import time

import numpy
from Xlib import X, XK, Xatom, display, error, protocol
from Xlib.ext import xtest
from Xlib.protocol import display as protocol_display


class Window:
    """What a test reads of one window."""

    def __init__(self, xid, name, klass, x, y, width, height):
        self.xid, self.name, self.klass = xid, name, klass
        self.x, self.y, self.width, self.height = x, y, width, height

    @property
    def geometry(self):
        return (self.x, self.y, self.width, self.height)

    def __repr__(self):
        return f"0x{self.xid:x} {self.name!r} {self.width}x{self.height}+{self.x}+{self.y}"


# python-xlib keeps the extensions' event classes in one table of its connection class, so that a
# second display whose extensions number their events otherwise breaks at its start (two displays
# at once: a nested compositor's Xvfb and its XWayland). Each connection gets a table of its own.
_EVENT_CLASSES = protocol_display.Display.event_classes.copy()
_protocol_init = protocol_display.Display.__init__


def _own_event_table(self, *args, **kwargs):
    self.event_classes = {code: dict(v) if isinstance(v, dict) else v for code, v in _EVENT_CLASSES.items()}
    _protocol_init(self, *args, **kwargs)


protocol_display.Display.__init__ = _own_event_table


class XDisplay:
    def __init__(self, name, xauthority=None):
        saved = os.environ.get("XAUTHORITY")
        if xauthority:
            os.environ["XAUTHORITY"] = str(xauthority)
        try:
            self.d = display.Display(name)
        finally:
            if xauthority:
                if saved is None:
                    os.environ.pop("XAUTHORITY", None)
                else:
                    os.environ["XAUTHORITY"] = saved
        self.name = name
        self.xauthority = xauthority
        self.errors = []
        self.d.set_error_handler(lambda err, request: self.errors.append(err))
        self.screen = self.d.screen()
        self.root = self.screen.root
        self.width = self.screen.width_in_pixels
        self.height = self.screen.height_in_pixels
        self._atoms = {}

    def close(self):
        try:
            self.d.close()
        except Exception:
            pass

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self.d.intern_atom(name)
        return self._atoms[name]

    def atom_name(self, atom):
        return self.d.get_atom_name(atom)

    def window(self, xid):
        return self.d.create_resource_object("window", xid)

    # --- Properties ------------------------------------------------------------------------------

    def property(self, xid, name):
        """The property's values (a list of numbers, or bytes for text), or None when it is unset or
        the window is gone."""
        try:
            reply = self.window(xid).get_full_property(self.atom(name), X.AnyPropertyType)
        except error.XError:
            return None
        if reply is None:
            return None
        return reply.value if isinstance(reply.value, (bytes, str)) else list(reply.value)

    def atoms(self, xid, name):
        """An atom list property by the atoms' names."""
        return [self.atom_name(a) for a in self.property(xid, name) or []]

    def root_property(self, name):
        return self.property(self.root.id, name)

    def text(self, xid, name):
        value = self.property(xid, name)
        if value is None:
            return None
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)

    def window_name(self, xid):
        return self.text(xid, "_NET_WM_NAME") or self.text(xid, "WM_NAME") or ""

    def window_class(self, xid):
        value = self.property(xid, "WM_CLASS")
        if not value:
            return ("", "")
        parts = (value if isinstance(value, bytes) else value.encode()).split(b"\0")
        return tuple(p.decode("utf-8", "replace") for p in (parts + [b"", b""])[:2])

    def state(self, xid):
        """The window's _NET_WM_STATE as names without the prefix (ABOVE, BELOW, SKIP_TASKBAR ...),
        with STICKY also where _NET_WM_DESKTOP says every workspace (as openbox says it)."""
        names = {n.removeprefix("_NET_WM_STATE_") for n in self.atoms(xid, "_NET_WM_STATE")}
        if (self.property(xid, "_NET_WM_DESKTOP") or [None])[0] == 0xFFFFFFFF:
            names.add("STICKY")
        return names

    def window_type(self, xid):
        return [n.removeprefix("_NET_WM_WINDOW_TYPE_") for n in self.atoms(xid, "_NET_WM_WINDOW_TYPE")]

    def stacking(self):
        """The window manager's stacking order of its clients, the lowest first."""
        return self.root_property("_NET_CLIENT_LIST_STACKING") or []

    def active_window(self):
        return (self.root_property("_NET_ACTIVE_WINDOW") or [0])[0]

    def wm_name(self):
        """The name on the window manager's check window, while one runs."""
        check = self.root_property("_NET_SUPPORTING_WM_CHECK")
        if not check or self.property(check[0], "_NET_SUPPORTING_WM_CHECK") != check:
            return None
        return self.text(check[0], "_NET_WM_NAME")

    # --- Windows ---------------------------------------------------------------------------------

    def _describe(self, xid):
        w = self.window(xid)
        geometry = w.get_geometry()
        origin = self.root.translate_coords(w, 0, 0)
        return Window(xid, self.window_name(xid), self.window_class(xid)[1], origin.x, origin.y, geometry.width,
                      geometry.height)

    def windows(self, name=None, klass=None, viewable=True):
        """Every window of the display (at any depth) with that name and class (None: any), mapped
        and viewable unless told otherwise, the lowest first."""
        found = []
        pending = [self.root.id]
        while pending:
            parent = pending.pop(0)
            try:
                children = [c.id for c in self.window(parent).query_tree().children]
            except error.XError:
                continue
            for xid in children:
                try:
                    attributes = self.window(xid).get_attributes()
                    if viewable and attributes.map_state != X.IsViewable:
                        continue
                    if name is not None and self.window_name(xid) != name:
                        pending.append(xid)
                        continue
                    if klass is not None and self.window_class(xid)[1] != klass:
                        pending.append(xid)
                        continue
                    found.append(self._describe(xid))
                except error.XError:
                    continue
                pending.append(xid)
        return found

    def viewable(self, xid):
        try:
            return self.window(xid).get_attributes().map_state == X.IsViewable
        except error.XError:
            return False

    def geometry(self, xid):
        try:
            return self._describe(xid).geometry
        except error.XError:
            return None

    # --- Requests to the window manager (EWMH) ---------------------------------------------------

    def _client_message(self, xid, name, values):
        event = protocol.event.ClientMessage(window=self.window(xid), client_type=self.atom(name),
                                             data=(32, (values + [0] * 5)[:5]))
        self.root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.sync()

    def activate(self, xid):
        self._client_message(xid, "_NET_ACTIVE_WINDOW", [2, X.CurrentTime, 0])

    def minimize(self, xid):
        self._client_message(xid, "WM_CHANGE_STATE", [3])  # IconicState

    def set_state(self, xid, on, name):
        """Asks for a _NET_WM_STATE_<name> (FULLSCREEN, ...) to be added or removed."""
        self._client_message(xid, "_NET_WM_STATE", [1 if on else 0, self.atom("_NET_WM_STATE_" + name), 0, 2])

    def show_desktop(self, on):
        self._client_message(self.root.id, "_NET_SHOWING_DESKTOP", [1 if on else 0])

    def move(self, xid, x, y):
        """Moves a client window as a program other than its own would (a pager, xdotool)."""
        self.window(xid).configure(x=x, y=y)
        self.d.sync()

    # --- Input (XTEST) ---------------------------------------------------------------------------

    def pointer_move(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=int(x), y=int(y))
        self.d.sync()

    def button(self, number, down):
        xtest.fake_input(self.d, X.ButtonPress if down else X.ButtonRelease, number)
        self.d.sync()

    def click(self, number):
        self.button(number, True)
        self.button(number, False)

    def key(self, name):
        """Presses and releases the key of the keysym name (Down, Return, Escape ...)."""
        self.key_held(name, True)
        self.key_held(name, False)

    def key_held(self, name, down):
        """Presses the key of the keysym name, or releases it."""
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise ValueError(f"no key for {name} on {self.name}")
        xtest.fake_input(self.d, X.KeyPress if down else X.KeyRelease, code)
        self.d.sync()

    def window_under_pointer(self):
        """The top-level window that the server gives the pointer's input to where it is now (its
        bounding and input shapes counted), 0 over the root window alone."""
        child = self.root.query_pointer().child
        return child.id if child else 0

    def root_presses(self):
        """Counts the button presses that reach the root window, those that no window above it
        takes, from the first call on (which selects them: one client may, on a display without a
        window manager)."""
        if not getattr(self, "_watching_root", False):
            self.root.change_attributes(event_mask=X.ButtonPressMask)
            self.d.sync()
            self._watching_root, self._root_presses = True, 0
        while self.d.pending_events():
            if self.d.next_event().type == X.ButtonPress:
                self._root_presses += 1
        return self._root_presses

    def pointer_grabbed(self):
        """Whether a client holds the pointer grabbed: Wine does while a program's menu or its move
        loop runs, and every client does while a button pressed on its window is held. Asked by a
        grab request timed before the server's last grab, which fails without taking the pointer:
        AlreadyGrabbed while another client holds it, InvalidTime otherwise. On a server that has
        seen no grab yet the request takes the pointer, and gives it back at once: ask once before a
        program runs."""
        status = self.root.grab_pointer(False, X.ButtonPressMask, X.GrabModeAsync, X.GrabModeAsync, X.NONE, X.NONE, 1)
        if status == X.GrabSuccess:
            self.d.ungrab_pointer(X.CurrentTime)
            self.d.sync()
        return status == X.AlreadyGrabbed

    # --- The display's own settings --------------------------------------------------------------

    def set_root_colour(self, rgb):
        r, g, b = rgb
        # A TrueColor screen of 24 bits: the pixel is the colour itself.
        self.root.change_attributes(background_pixel=(r << 16) | (g << 8) | b)
        self.root.clear_area()
        self.d.sync()

    def set_resources(self, text):
        """The display's resource database (RESOURCE_MANAGER), as xrdb writes it; None removes it."""
        if text is None:
            self.root.delete_property(self.atom("RESOURCE_MANAGER"))
        else:
            self.root.change_property(self.atom("RESOURCE_MANAGER"), Xatom.STRING, 8, text.encode())
        self.d.sync()

    def screen_saver(self, on):
        """Turns the X screen saver on now (as `xset s activate`), or off (as `xset s reset`)."""
        self.d.force_screen_saver(X.ScreenSaverActive if on else X.ScreenSaverReset)
        self.d.sync()

    def set_screen_saver_timeout(self, seconds):
        self.d.set_screen_saver(seconds, 0, X.DontPreferBlanking, X.AllowExposures)
        self.d.sync()

    # --- Pixels ----------------------------------------------------------------------------------

    def grab(self, x=0, y=0, width=None, height=None):
        """The screen's pixels in the area (clipped to the screen) as an array of rows of RGB."""
        width = self.width - x if width is None else width
        height = self.height - y if height is None else height
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + width), min(self.height, y + height)
        out = numpy.zeros((height, width, 3), numpy.uint8)
        if x1 <= x0 or y1 <= y0:
            return out
        reply = self.root.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xFFFFFFFF)
        pixels = numpy.frombuffer(reply.data, numpy.uint8).reshape(y1 - y0, x1 - x0, 4)
        out[y0 - y:y1 - y, x0 - x:x1 - x] = pixels[:, :, 2::-1]  # B, G, R, X in memory
        return out

    def shape_notifies(self, xid, seconds):
        """The ShapeNotify events the server sends of the window over that many seconds, on a
        connection of their own: each a shape the window's client sent."""
        watcher = XDisplay(self.name, self.xauthority)
        try:
            watcher.d.create_resource_object("window", xid).shape_select_input(1)
            watcher.d.sync()
            seen = []
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                while watcher.d.pending_events():
                    event = watcher.d.next_event()
                    if event.type == watcher.d.extension_event.ShapeNotify:
                        seen.append(event)
                time.sleep(0.05)
            return seen
        finally:
            watcher.close()

    def sync(self):
        self.d.sync()


def settle(seconds=0.05):
    """A pause for the X server to pass input on; never a wait for the program's answer."""
    time.sleep(seconds)
