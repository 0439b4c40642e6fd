"""The scratch store of the tests: the module vpddb and vpdtool built on one data directory.

Every test starts from a data directory of its own making, filled by vpdtool load, and
compares what the module gives with what vpdtool prints on the same tables.
"""

import json
import os
import shutil
import subprocess
from pathlib import Path
from typing import Any, Iterator

import pytest

import vpddb

DATA_DIR = Path(os.environ["VPD_TEST_DATA_DIR"])
EXAMPLES = Path(os.environ["VPD_EXAMPLES_DIR"])
SAMPLE = EXAMPLES / "sample-fabric.json"
MISWIRED = EXAMPLES / "miswired-fabric.json"


class Tool:
    """vpdtool of the tests, on the same data directory as the module."""

    def run(self, *args: str) -> subprocess.CompletedProcess[str]:
        return subprocess.run([os.environ["VPDTOOL"], *args], capture_output=True, text=True)

    def json(self, *args: str) -> Any:
        done = self.run(*args, "--json")
        assert done.returncode in (0, 1), done.stderr
        return json.loads(done.stdout)

    def load(self, fabric: Path) -> None:
        done = self.run("load", str(fabric))
        assert done.returncode == 0, done.stderr

    def export(self) -> Any:
        done = self.run("export")
        assert done.returncode in (0, 1), done.stderr
        return json.loads(done.stdout)


def reset_data_dir() -> None:
    shutil.rmtree(DATA_DIR, ignore_errors=True)
    DATA_DIR.mkdir(parents=True)


@pytest.fixture
def tool() -> Iterator[Tool]:
    reset_data_dir()
    yield Tool()
    vpddb.set_trace_sink(None)


@pytest.fixture
def sample(tool: Tool) -> Tool:
    """The sample fabric, loaded into the scratch store."""
    tool.load(SAMPLE)
    return tool


@pytest.fixture
def reports() -> Iterator[list[vpddb.TraceReport]]:
    """The trace reports of the store while the test runs."""
    got: list[vpddb.TraceReport] = []
    vpddb.set_trace_sink(got.append)
    yield got
    vpddb.set_trace_sink(None)


