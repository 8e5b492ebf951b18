"""The clock's frames as the program draws them, and what a screen shows of them.

Every expected picture comes from the program's own drawing: lumidal-render renders the frame of a
time with the clock's options (the real artwork, composition and drawing), raw, as the clock pushes
it: colour channels already multiplied by the pixel's alpha, and the alpha. What the screen shows
of such a frame, with the window's opacity k (its transparency level) over a desktop colour D:

  over    (a compositing manager, as Windows composes a layered window):
          P = frame * k / 255 (every channel), shown as P.rgb + D * (255 - P.a) / 255
  shaped  (a display without a compositing manager): the window cut to the pixels whose P.a is above
          0, each shown opaque as P.rgb; the rest shows D

A comparison counts the pixels that differ by more than a tolerance in any channel.
"""
import datetime
import hashlib
import os
import subprocess
from pathlib import Path

import numpy
from PIL import Image

# How far a shown channel may lie from the model's: the compositors round on their own.
TOLERANCE = 3


class Renderer:
    """Frames from lumidal-render, each rendered once and kept in the cache folder."""

    def __init__(self, tool, cache):
        self.tool = Path(tool)
        self.cache = Path(cache)
        self.cache.mkdir(parents=True, exist_ok=True)
        self._frames = {}

    def frame(self, look, hms):
        key = (look.render_args(), hms)
        if key not in self._frames:
            args = ["--time", "%02d:%02d:%02d" % hms, *look.render_args()]
            name = hashlib.sha1(" ".join(args).encode()).hexdigest()[:16] + ".png"
            path = self.cache / name
            if not path.exists():
                # Written under a name of this process's and renamed whole: suites that run at the same
                # time share the cache, and one must never read a frame the other is writing.
                part = path.with_name(f"{path.stem}.{os.getpid()}.part.png")
                subprocess.run([str(self.tool), *args, "--out", str(part)], check=True, capture_output=True,
                               timeout=30)
                os.replace(part, path)
            self._frames[key] = numpy.asarray(Image.open(path).convert("RGBA"))
        return self._frames[key]


class Look:
    """What the clock's options make of its frame: whether it shows the glass and the second hand, the
    hands' colour (the render tool's name of it), the window's opacity, the display scale and the
    clock's own size, the city of its zone (None: a local clock)."""

    def __init__(self, glass=True, hands="black", alpha=203, scale=1, size=100, second_hand=True, city=None,
                 text=None, hit_disc=False):
        self.glass, self.hands, self.alpha = glass, hands, alpha
        self.scale, self.size, self.second_hand, self.city = scale, size, second_hand, city
        self.text = text  # the dial text's colour as 0xBBGGRR; None: the colour it has after the intro
        # Whether the face's clear disc has the alpha that takes a click at the opacity, as the
        # Windows program pushes its frames.
        self.hit_disc = hit_disc

    def but(self, **changes):
        values = dict(self.__dict__)
        values.update(changes)
        return Look(**values)

    def render_args(self):
        args = ["--glass" if self.glass else "--no-glass", "--hand-color", self.hands, "--scale", str(self.scale),
                "--size", str(self.size)]
        if not self.second_hand:
            args.append("--no-second-hand")
        if self.city:
            args += ["--city", self.city]
        if self.text:
            args += ["--text-color", self.text]
        if self.hit_disc:
            args += ["--hit-disc", "--alpha", str(self.alpha)]
        return tuple(args)

    def __repr__(self):
        return (f"Look(glass={self.glass}, hands={self.hands}, alpha={self.alpha}, scale={self.scale}, "
                f"size={self.size}, second hand={self.second_hand}, city={self.city}, hit disc={self.hit_disc})")


def shown(frame, alpha, desktop, mode):
    """What the screen shows of the raw frame at the window's opacity over the desktop (a colour, or
    the picture of the frame's area)."""
    f = frame.astype(numpy.int32)
    d = numpy.array(desktop, numpy.int32)
    p = (f * alpha + 127) // 255
    if mode == "over":
        rgb = p[:, :, :3] + (d * (255 - p[:, :, 3:4]) + 127) // 255
    elif mode == "shaped":
        rgb = numpy.where(p[:, :, 3:4] > 0, p[:, :, :3], d)
    else:
        raise ValueError(mode)
    return numpy.clip(rgb, 0, 255).astype(numpy.uint8)


class Comparison:
    """The result of holding a screen area to an expected picture: true when at most `allowed` of the
    pixels looked at differ by more than the tolerance."""

    def __init__(self, differing, looked_at, allowed, what=""):
        self.differing, self.looked_at, self.allowed, self.what = differing, looked_at, allowed, what

    def __bool__(self):
        return self.differing <= self.allowed

    def __str__(self):
        return f"{self.what}{self.differing} of {self.looked_at} pixels differ (at most {self.allowed} may)"


# The share of the pixels looked at that may differ: a screen shows exactly what the model says,
# but for the odd pixel a compositor rounds otherwise.
ALLOWED_SHARE = 0.0005


def compare(screen, expected, mask=None, allowed_share=ALLOWED_SHARE, what=""):
    """Counts the pixels of `screen` (rows of RGB) that differ from `expected` beyond the tolerance,
    where `mask` is true (everywhere without one)."""
    wrong = (numpy.abs(screen.astype(numpy.int16) - expected.astype(numpy.int16)) > TOLERANCE).any(axis=2)
    if mask is not None:
        wrong &= mask
        looked_at = int(mask.sum())
    else:
        looked_at = wrong.size
    return Comparison(int(wrong.sum()), looked_at, int(looked_at * allowed_share), what)


def dilate(mask, radius):
    out = mask.copy()
    for dy in range(-radius, radius + 1):
        for dx in range(-radius, radius + 1):
            out |= numpy.roll(numpy.roll(mask, dy, axis=0), dx, axis=1)
    return out


def text_mask(renderer, look, margin=2):
    """The pixels of the dial text and a margin (2 unless told): where frames that differ only in the
    text's colour differ. The Windows program draws its text with GDI, which under Wine rasterises it
    as the render tool's FreeType does not; its test looks past it."""
    a = renderer.frame(look, (10, 10, 10))
    b = renderer.frame(look.but(text="0x00FF00"), (10, 10, 10))
    return dilate((a != b).any(axis=2), margin)


class Face:
    """What a clock at a place should show: its look, its zone (None: the local time), the display
    model (over or shaped) and desktop colour, with the renderer that draws its frames."""

    def __init__(self, renderer, look, desktop, mode, zone=None, ignore_text=False, text_margin=2):
        self.renderer, self.look, self.desktop, self.mode, self.zone = renderer, look, desktop, mode, zone
        self.mask = ~text_mask(renderer, look, text_margin) if ignore_text else None

    @property
    def side(self):
        return self.renderer.frame(self.look, (0, 0, 0)).shape[0]

    def expected(self, hms):
        return shown(self.renderer.frame(self.look, hms), self.look.alpha, self.desktop, self.mode)

    def wall_time(self, instant):
        from . import times
        return times.wall_time(self.zone, instant)

    def seconds_around(self, before, after, late=2):
        """The times of day the clock may show while a screen is read from `before` to `after` (two
        instants): a frame comes just after its second begins, and may come late."""
        first = int(before.timestamp()) - late
        last = int(after.timestamp())
        if not self.look.second_hand:
            # Without its second hand the clock draws once a minute, and when it is changed: a frame
            # of any second since the minute before began.
            first = min(first, (first // 60 - 1) * 60)
        return [self.wall_time(datetime.datetime.fromtimestamp(t, datetime.timezone.utc))
                for t in range(first, last + 1)]

    def best(self, area, candidates):
        """The comparison of the area with the expected picture of each time, the best first."""
        results = [(compare(area, self.expected(hms), self.mask, what=f"at {'%02d:%02d:%02d' % hms}: "), hms)
                   for hms in candidates]
        return min(results, key=lambda r: r[0].differing)


def reach(renderer, look):
    """How far from the centre the hands reach, in pixels, with a margin of 2: the largest distance of
    a pixel that differs between frames of times whose hands all point elsewhere."""
    times_ = [(0, 0, 0), (6, 30, 30), (3, 45, 15), (9, 15, 45)]
    first = renderer.frame(look, times_[0])
    differ = numpy.zeros(first.shape[:2], bool)
    for hms in times_[1:]:
        differ |= (renderer.frame(look, hms) != first).any(axis=2)
    side = first.shape[0]
    ys, xs = numpy.nonzero(differ)
    centre = (side - 1) / 2
    return float(numpy.sqrt((xs - centre) ** 2 + (ys - centre) ** 2).max()) + 2


def seen_alpha(area, renderer, look, desktop):
    """The window's opacity that the screen shows over the desktop (a colour, or the picture of the
    area), from the bezel's opaque pixels beyond the hands' reach whose red lies 40 or more from the
    desktop's: there the screen shows frame * k + desktop * (1 - k). None where no such pixel shows
    anything but the desktop."""
    frame = renderer.frame(look, (0, 0, 0)).astype(float)
    side = frame.shape[0]
    yy, xx = numpy.mgrid[0:side, 0:side]
    centre = (side - 1) / 2
    outside = numpy.sqrt((xx - centre) ** 2 + (yy - centre) ** 2) > reach(renderer, look)
    red = numpy.broadcast_to(numpy.asarray(desktop, float)[..., 0], frame.shape[:2])
    spread = frame[:, :, 0] - red
    use = outside & (frame[:, :, 3] == 255) & (numpy.abs(spread) >= 40)
    if not use.any():
        return None
    return float(255 * ((area[:, :, 0].astype(float)[use] - red[use]) / spread[use]).mean())
