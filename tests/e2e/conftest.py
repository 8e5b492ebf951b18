"""The end-to-end suites' fixtures: the build under test, a work folder per test (its screenshots,
its logs, the program's output), kept after the run under build/e2e/, and the evidence a failing
test leaves (a screenshot of every screen it had, its steps).

  python3 -m pytest tests/e2e/test_native_x11.py                 the native clock on X11
  python3 -m pytest tests/e2e/test_wayland.py                    in Wayland sessions (as root)
  python3 -m pytest tests/e2e/test_windows.py --wine wine64      lumidal.exe under wine64
  python3 -m pytest tests/e2e/test_windows.py --wine wine32      ... under 32-bit Wine (qemu-i386)
  ... -k drag                                                     one scenario
"""
import os
import shutil
from pathlib import Path

import pytest

from harness import evidence
from harness.clocks import Build

ROOT = Path(__file__).resolve().parents[2]


def pytest_addoption(parser):
    parser.addoption("--build-root", default=str(ROOT / "build"),
                     help="the folder of the builds (build/: native, win64, win32)")
    parser.addoption("--wine", default="wine64", choices=["wine64", "wine32"],
                     help="which Windows program test_windows.py runs: the 64-bit one under wine64, or the "
                          "32-bit one under 32-bit Wine through qemu-i386")


@pytest.fixture(scope="session")
def build_root(pytestconfig):
    return Path(pytestconfig.getoption("--build-root")).resolve()


@pytest.fixture(scope="session")
def build(build_root):
    native = build_root / "native"
    for needed in ["app/lumidal", "tools/lumidal-render", "tests/e2e/menu-probe", "tests/e2e/test-window"]:
        if not (native / needed).exists():
            pytest.exit(f"{native / needed} is missing: build the native preset first (make native)", 2)
    return Build(native, build_root / "e2e-cache")


@pytest.fixture(scope="module")
def suite_name(request):
    """The name of the suite's folder under build/e2e: its module's, unless the module says more."""
    return Path(request.node.fspath).stem


@pytest.fixture
def workdir(request, build_root, suite_name):
    """build/e2e/<suite>/<test>: made afresh for the test, kept after it."""
    folder = build_root / "e2e" / suite_name / evidence.slug(request.node.name)
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


@pytest.fixture(autouse=True)
def test_evidence(workdir):
    ev = evidence.Evidence(workdir / "shots")
    evidence.make_current(ev)
    yield ev
    evidence.make_current(None)
    ev.close()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    """A failing test's last screenshots are of the moment it failed."""
    outcome = yield
    report = outcome.get_result()
    if report.when == "call" and report.failed and evidence.current():
        shots = evidence.current().shoot("failed")
        if shots:
            report.sections.append(("screens at the failure", "\n".join(map(str, shots))))


def root_only(what):
    """Skips a test that needs root (a user of its own for a session, a mount namespace), saying why."""
    return pytest.mark.skipif(os.geteuid() != 0, reason=f"{what} needs root")


def started(session):
    """Starts a session for one test and stops it after, whatever the test did: a fixture yields
    from it."""
    try:
        session.start()
        yield session
    finally:
        session.stop()


def ready(clock):
    """Hands a test its clock with the pointer off it, and stops the program the test left running."""
    clock.pointer_away()
    yield clock
    if clock.running():
        clock.process.stop()
