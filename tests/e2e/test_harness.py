"""The suites' own rules, held to cases where the answer is known: how a display shows a frame, how
two clocks' times are told apart, which keys reach a menu item. A fault here would make the
end-to-end checks pass or fail for the wrong reason."""
import datetime

import numpy
import pytest

from harness import frames, times
from harness.menu import Menu

UTC = datetime.timezone.utc


def test_how_a_display_shows_a_frame():
    # An opaque red bezel pixel, a pixel of the glass (colour at alpha 0), a hand's translucent grey.
    frame = numpy.array([[[200, 0, 0, 255], [20, 20, 20, 0], [60, 60, 60, 175]]], numpy.uint8)
    desktop = (128, 128, 128)
    # At "60 %" (alpha 102): the frame is scaled by 102/255, then laid over the desktop.
    over = frames.shown(frame, 102, desktop, "over")
    assert over.tolist() == [[[157, 77, 77], [136, 136, 136], [24 + 93, 117, 117]]]
    # Without a compositing manager: the scaled colour, opaque, where the scaled alpha is above 0;
    # the glass's pixels show the desktop.
    shaped = frames.shown(frame, 102, desktop, "shaped")
    assert shaped.tolist() == [[[80, 0, 0], [128, 128, 128], [24, 24, 24]]]
    # A pixel whose alpha the window's opacity takes to 0 is cut away too.
    faint = numpy.array([[[3, 3, 3, 1]]], numpy.uint8)
    assert frames.shown(faint, 51, desktop, "shaped").tolist() == [[[128, 128, 128]]]


def test_a_comparison_allows_a_share_of_pixels_beyond_the_tolerance():
    expected = numpy.zeros((10, 100, 3), numpy.uint8)
    screen = expected.copy()
    screen[0, :3] = frames.TOLERANCE  # within the tolerance
    assert frames.compare(screen, expected, allowed_share=0.0).differing == 0
    screen[1, :2] = frames.TOLERANCE + 1
    assert not frames.compare(screen, expected, allowed_share=0.001)  # 2 of 1000, 1 allowed
    assert frames.compare(screen, expected, allowed_share=0.002)
    mask = numpy.ones((10, 100), bool)
    mask[1] = False
    assert frames.compare(screen, expected, mask, allowed_share=0.0).looked_at == 900


@pytest.mark.parametrize("a, b, at, apart", [
    ("Asia/Tokyo", "Etc/UTC", "2027-01-04 12:00", True),           # 9 hours: 3 hours apart on the dial
    ("Etc/GMT-12", "Etc/UTC", "2027-01-04 12:00", False),          # 12 hours: the same place on the dial
    ("Pacific/Auckland", "Etc/UTC", "2027-01-04 12:00", True),     # 13 hours in summer: one hour
    ("Asia/Kolkata", "Asia/Kathmandu", "2027-01-04 12:00", False),  # a quarter of an hour
    ("Europe/London", "Europe/Lisbon", "2027-07-01 12:00", False),  # the same time
    # New York's clocks go forward at 07:00 UTC on 14 March 2027, to the time of Etc/GMT+4: an hour
    # apart before, none after; the rule holds for the whole span a test takes.
    ("America/New_York", "Etc/GMT+4", "2027-03-14 06:00", True),
    ("America/New_York", "Etc/GMT+4", "2027-03-14 06:55", False),
])
def test_two_zones_are_told_apart_by_their_hour_hands(a, b, at, apart):
    instant = datetime.datetime.fromisoformat(at).replace(tzinfo=UTC)
    assert times.told_apart(a, b, instant) == apart


def test_a_zone_apart_from_the_others_is_found_or_none():
    instant = datetime.datetime(2027, 1, 4, 12, 0, tzinfo=UTC)
    assert times.zone_apart(["Europe/London", "Asia/Tokyo"], ["Etc/UTC"], instant) == "Asia/Tokyo"
    assert times.zone_apart(["Europe/London", "Africa/Abidjan"], ["Etc/UTC"], instant) is None


@pytest.fixture(scope="module")
def menu(build):
    return Menu.of(build.native / "tests/e2e/menu-probe")


def test_the_menu_is_the_programs(menu):
    top = [m.caption for m in menu.items if not m.separator]
    assert top[0] == "Quorvane Desktop Clock" and top[-1] == "Close"
    assert menu.item("Transparency/60 %").value == 102 and menu.item("Transparency/60 %").code == 3
    assert menu.path("Time Zone/America/Argentina/Buenos_Aires")[-2:][0].caption == "America"
    assert menu.item("Time Zone/America/Argentina/Buenos_Aires").caption == "Buenos Aires"
    assert menu.item("Time Zone/UTC").zone == "UTC"
    with pytest.raises(KeyError):
        menu.path("Time Zone/Mars/Olympus_Mons")


def test_the_keys_pass_over_what_the_menu_passes_over(menu):
    def downs(path, **kwargs):
        return menu.keys(path, **kwargs).count("Down")
    # Remove Clock, disabled on the first clock, lies before Close: GTK's keys pass over it,
    # Windows' stop on it.
    first = {"Remove Clock": False}
    assert downs("Close", skips_disabled=False, enabled=first) == downs("Close", skips_disabled=True, enabled=first) + 1
    assert downs("Close", skips_disabled=True, enabled={"Remove Clock": True}) == downs("Close", skips_disabled=False)
    with pytest.raises(ValueError):
        menu.keys("Remove Clock", skips_disabled=True, enabled=first)
    # A submenu: Right selects its first item, Down moves on, past separators.
    keys = menu.keys("Options/StayOnTop", skips_disabled=True)
    assert keys[keys.index("Right"):] == ["Right", "Down", "Down", "Return"]
