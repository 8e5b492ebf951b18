#!/usr/bin/env python3
"""make test: runs every stage of the tests, one after the other, each even when one before it
failed, and says how each ended as it ends; then one line, "N passed, M failed", over the tests of
all stages. Exits non-zero when anything failed.

  scripts/test-stages.py [STAGE...]     the stages named (all unless told), in their order

Each stage is a make target. Its tests' results come from the JUnit files it writes into
build/test-results/ (<stage>.xml, and <stage>-*.xml for a stage of several suites: CTest's
--output-junit, pytest's --junitxml); a stage that writes none (the layout check) counts as one
test. A stage that fails without a failed test in its files (a build that broke, a run that ended
early) counts one failed test more. Its output goes to the terminal and to
build/test-results/<stage>.log.
"""
import collections
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
RESULTS = ROOT / "build/test-results"

# (stage, what it runs), in the order of a whole run.
STAGES = [
    ("format-check", "the layout of the C++ sources"),
    ("native", "Linux: build, unit tests, tools"),
    ("native-san", "the unit tests under the sanitizers"),
    ("fuzz-check", "the fuzz targets over their corpora, then fuzzed briefly"),
    ("win64", "64-bit Windows: build, tests under wine64"),
    ("win32", "32-bit Windows: build, tests under 32-bit Wine (qemu-i386)"),
    ("resources", "the resources of both Windows programs"),
    ("dist-check", "the installer, the archives and the Debian package, and their tests"),
    ("e2e-x11", "the native clock end to end on X11"),
    ("e2e-wayland", "the native clock end to end in Wayland sessions"),
    ("e2e-desktops", "the native clock on the desktop shells: KDE Plasma, GNOME, Xfce, LXDE, LXQt, MATE, Cinnamon "
                     "on X11, KDE Plasma and GNOME on Wayland"),
    ("e2e-wine64", "the Windows program end to end under wine64"),
    ("e2e-wine32", "the Windows program end to end under 32-bit Wine"),
]


def junit_files(stage):
    """The stage's JUnit files: <stage>.xml, and <stage>-*.xml where it runs more than one suite."""
    return sorted(RESULTS.glob(f"{stage}.xml")) + sorted(RESULTS.glob(f"{stage}-*.xml"))


def counts(stage):
    """(passed, failed, others) of the stage's JUnit files, others the count of the tests neither passed
    nor failed by kind ("skipped", and "expected to fail": a fault a test keeps in sight); None
    without a file."""
    files = junit_files(stage)
    if not files:
        return None
    passed = failed = 0
    others = collections.Counter()
    cases = [case for path in files for case in ElementTree.parse(path).iter("testcase")]
    for case in cases:
        skipped = case.find("skipped")
        if case.find("failure") is not None or case.find("error") is not None or case.get("status") == "fail":
            failed += 1
        elif skipped is not None and "xfail" in (skipped.get("type") or ""):
            others["expected to fail"] += 1
        elif skipped is not None or case.get("status") in ("notrun", "disabled"):
            others["skipped"] += 1
        else:
            passed += 1
    return passed, failed, others


def told(others):
    return "".join(f", {n} {kind}" for kind, n in sorted(others.items()))


def duration(seconds):
    minutes, seconds = divmod(round(seconds), 60)
    return f"{minutes} min {seconds} s" if minutes else f"{seconds} s"


def run(stage, what):
    for old in junit_files(stage):
        old.unlink()
    print(f"\n=== {stage}: {what}", flush=True)
    began = time.monotonic()
    with open(RESULTS / f"{stage}.log", "wb") as log:
        process = subprocess.Popen(["make", "--no-print-directory", stage], cwd=ROOT, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT)
        for line in process.stdout:
            sys.stdout.buffer.write(line)
            sys.stdout.flush()
            log.write(line)
        code = process.wait()
    found = counts(stage)
    passed, failed, others = found if found else (1 if code == 0 else 0, 0, collections.Counter())
    if code != 0 and failed == 0:
        failed = 1
    result = "passed" if code == 0 else f"FAILED (make {stage} ended with status {code})"
    print(f"=== {stage}: {result}: {passed} passed, {failed} failed{told(others)}, "
          f"in {duration(time.monotonic() - began)}", flush=True)
    return stage, code, passed, failed, others


def main(argv):
    names = [s for s, _ in STAGES]
    unknown = [a for a in argv if a not in names]
    if unknown:
        sys.exit(f"test-stages: no stage {', '.join(unknown)}; the stages are {', '.join(names)}")
    RESULTS.mkdir(parents=True, exist_ok=True)
    began = time.monotonic()
    results = [run(stage, what) for stage, what in STAGES if not argv or stage in argv]
    print(f"\n=== every stage, in {duration(time.monotonic() - began)}")
    for stage, code, passed, failed, others in results:
        print(f"  {stage:14} {'passed' if code == 0 else 'FAILED'}  {passed} passed, {failed} failed{told(others)}")
    passed = sum(r[2] for r in results)
    failed = sum(r[3] for r in results)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or any(r[1] for r in results) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
