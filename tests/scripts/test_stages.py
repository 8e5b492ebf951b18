"""make test's count of the stages' results: every failed test counted, none taken for passed, and
a stage that failed without a failed test in its files counted as one failure."""
import importlib.util
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
found = importlib.util.spec_from_file_location("test_stages", ROOT / "scripts/test-stages.py")
stages = importlib.util.module_from_spec(found)
found.loader.exec_module(stages)

CTEST = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="3" failures="1" disabled="0" skipped="1">
  <testcase name="a" status="run"><system-out>ok</system-out></testcase>
  <testcase name="b" status="fail"><failure message="Failed"/></testcase>
  <testcase name="c" status="notrun"><skipped message="Disabled"/></testcase>
</testsuite>
"""
PYTEST = """<?xml version="1.0" encoding="utf-8"?>
<testsuites><testsuite name="pytest" errors="1" failures="1" skipped="1" tests="5">
  <testcase classname="t" name="passes"/>
  <testcase classname="t" name="passes_too"/>
  <testcase classname="t" name="fails"><failure message="assert 0"/></testcase>
  <testcase classname="t" name="errs"><error message="fixture"/></testcase>
  <testcase classname="t" name="expected"><skipped type="pytest.xfail" message="issue"/></testcase>
</testsuite></testsuites>
"""


@pytest.fixture
def results(tmp_path, monkeypatch):
    monkeypatch.setattr(stages, "RESULTS", tmp_path)
    return tmp_path


def test_the_cases_of_a_stages_files_are_counted(results):
    (results / "dist-check.xml").write_text(CTEST)
    (results / "dist-check-installer.xml").write_text(PYTEST)
    (results / "dist.xml").write_text(PYTEST)  # another stage's, whose name begins alike
    assert stages.counts("dist-check") == (1 + 2, 1 + 2, {"skipped": 1, "expected to fail": 1})
    assert stages.counts("native") is None


@pytest.mark.parametrize("junit, code, expected", [
    (None, 0, (1, 0)),     # no file: the stage is one test
    (None, 2, (0, 1)),     # a build that broke
    (CTEST, 0, (1, 1)),    # as its file says
    (CTEST, 8, (1, 1)),    # its failure is the failed test's
    ("""<testsuite tests="1"><testcase name="a" status="run"/></testsuite>""", 8, (1, 1)),  # ended early
])
def test_a_stage_that_fails_counts_at_least_one_failure(results, monkeypatch, junit, code, expected):
    class Make:
        def __init__(self, *args, **kwargs):
            if junit:
                (results / "native.xml").write_text(junit)
            self.stdout = iter([b"output\n"])

        def wait(self):
            return code
    monkeypatch.setattr(stages.subprocess, "Popen", Make)
    _, status, passed, failed, _ = stages.run("native", "the native stage")
    assert (status, passed, failed) == (code, *expected)
