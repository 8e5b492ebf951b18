"""Wall times, and the rule by which a test tells one clock's time from another's.

A test that checks which time a clock shows holds the screen to the frames of that time and of the
time it must not show (frames.Face): both are whole frames of the program's drawing, so a hand that
lies over another is no confusion. What the rule has to make sure is only that the two times are
far enough apart for their frames to differ in more than a few pixels: their hour hands lie at least
30 degrees apart, which makes the frames differ in hundreds of pixels at every size.
"""
import datetime
from zoneinfo import ZoneInfo

# At least this much apart on the dial, in minutes of a 12-hour turn.
APART_MINUTES = 60


def now():
    return datetime.datetime.now(datetime.timezone.utc)


def wall_time(zone, instant):
    """(hour, minute, second) of the instant in the zone: an IANA name, or None for the local time
    of this process (TZ, or /etc/localtime)."""
    local = instant.astimezone(ZoneInfo(zone)) if zone else instant.astimezone()
    return (local.hour, local.minute, local.second)


def dial_minutes(hms):
    """Where the hour hand points, in minutes of its 12-hour turn."""
    return (hms[0] % 12) * 60 + hms[1]


def told_apart(zone_a, zone_b, instant, span_minutes=10):
    """Whether the two zones' hour hands lie at least APART_MINUTES apart from the instant on through
    the span (a test takes minutes)."""
    for minute in range(0, span_minutes + 1, 5):
        at = instant + datetime.timedelta(minutes=minute)
        d = abs(dial_minutes(wall_time(zone_a, at)) - dial_minutes(wall_time(zone_b, at))) % 720
        if min(d, 720 - d) < APART_MINUTES:
            return False
    return True


def zone_apart(candidates, others, instant):
    """The first candidate zone told apart from each of the others (zones, or None for the local
    time) at the instant; None when no candidate is."""
    for zone in candidates:
        if all(told_apart(zone, other, instant) for other in others):
            return zone
    return None


# Zones of the clock's menu on every continent, for tests that need one or two away from the rest.
CANDIDATES = ["Asia/Tokyo", "America/New_York", "Europe/Moscow", "Australia/Brisbane", "America/Los_Angeles",
              "Asia/Dubai", "Pacific/Auckland", "America/Sao_Paulo", "Asia/Bangkok", "Europe/London",
              "Pacific/Honolulu"]
