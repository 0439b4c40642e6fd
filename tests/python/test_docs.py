"""docs/python.md: its site report prints what the page shows, and its examples pass mypy --strict."""

import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import EXAMPLES, MISWIRED, SAMPLE, Tool

DOC = Path(os.environ["VPD_PYTHON_DOC"])


def blocks(language: str) -> list[str]:
    return re.findall(rf"```{language}\n(.*?)```", DOC.read_text(), re.S)


@pytest.mark.parametrize(
    "fabric,shown", [(MISWIRED, 0), (EXAMPLES / "changed-fabric.json", 1)], ids=["miswired", "changed"]
)
def test_the_site_report_prints_what_the_page_shows(tool: Tool, fabric: Path, shown: int) -> None:
    tool.load(SAMPLE)
    tool.load(fabric)
    report = subprocess.run([sys.executable, "-c", blocks("python")[1]], capture_output=True, text=True)
    assert report.returncode == 0, report.stderr
    assert report.stdout == blocks("text")[shown]
    problems = [link for link in tool.json("links")["links"] if link["state"] not in ("confirmed", "other")]
    assert f"cabling problems: {len(problems)}\n" in report.stdout


# Calls that a type checker must refuse: a text for a number, an attribute that
# the record has not, a part set to a text, a kind of table that there is not.
WRONG = """\
import vpddb

with vpddb.open() as store:
    store.sma_adapter("1", 2, 1)
    for record in vpddb.records("sma"):
        print(record.sw_fru)
    chassis = vpddb.ChassisRecord()
    chassis.sw_mtms = "7874-240*0AB1041"
    vpddb.records(3)
"""


def test_mypy_strict_takes_the_examples_and_refuses_wrong_calls(tmp_path: Path) -> None:
    mypy = subprocess.run([sys.executable, "-c", "import mypy"], capture_output=True)
    if mypy.returncode != 0:
        if os.environ.get("CI"):
            pytest.fail("mypy (Debian's mypy) is not installed")
        pytest.skip("mypy (Debian's mypy) is not installed")
    files = []
    for i, example in enumerate(blocks("python")):
        files.append(tmp_path / f"example{i}.py")
        files[-1].write_text(example)
    wrong = tmp_path / "wrong.py"
    wrong.write_text(WRONG)
    # The package as it is installed: the environment without the sanitizers' preload.
    environment = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
    environment["MYPYPATH"] = os.environ["PYTHONPATH"]
    checked = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(tmp_path / "cache"), *map(str, files), str(wrong)],
        capture_output=True,
        text=True,
        env=environment,
    )
    errors = [line for line in checked.stdout.splitlines() if ": error:" in line]
    assert checked.returncode == 1, checked.stdout + checked.stderr
    # Every error is one of the wrong calls, and each wrong call is found.
    assert all(line.startswith(str(wrong)) for line in errors), errors
    assert sorted({int(line.split(":")[1]) for line in errors}) == [4, 6, 8, 9], errors
