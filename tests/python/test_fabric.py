"""The fabric: links() against vpdtool links --json, diff() against vpdtool diff --json."""

import json
from pathlib import Path

import pytest

import vpddb
from conftest import EXAMPLES, MISWIRED, SAMPLE, Tool

CHANGED = EXAMPLES / "changed-fabric.json"


@pytest.mark.parametrize("fabric", [SAMPLE, MISWIRED], ids=["sample", "miswired"])
def test_links_as_links_json_lists_them(tool: Tool, fabric: Path) -> None:
    tool.load(fabric)
    listed = tool.json("links")["links"]
    assert vpddb.links() == listed
    states = {link["state"] for link in listed}
    assert states >= ({"confirmed", "one-sided", "conflicting", "dangling"} if fabric == MISWIRED else {"confirmed"})


def test_links_of_a_store_without_tables(tool: Tool) -> None:
    with pytest.raises(vpddb.Error, match=r"chassis_vpd\.db: No such file or directory"):
        vpddb.links()


def test_diff_as_diff_json_lists_the_changes(tool: Tool) -> None:
    tool.load(SAMPLE)
    tool.load(CHANGED)
    listed = tool.json("diff")["changes"]
    assert {c["change"] for c in listed} == {"replaced", "moved", "added", "removed", "changed", "recabled"}
    assert vpddb.diff() == listed
    assert vpddb.diff("old", "live") == listed
    assert vpddb.diff(SAMPLE, str(CHANGED)) == tool.json("diff", str(SAMPLE), str(CHANGED))["changes"]
    with_times = tool.json("diff", "--timestamps")["changes"]
    assert len(with_times) > len(listed)
    assert vpddb.diff(timestamps=True) == with_times
    # An inventory as a dict is a side too.
    assert vpddb.diff(json.loads(SAMPLE.read_text()), "live") == listed
    assert vpddb.diff("live", "live") == []


def test_diff_of_a_side_that_cannot_be_read(tool: Tool) -> None:
    with pytest.raises(vpddb.Error, match=r"_vpd\.db\.old: No such file or directory"):
        vpddb.diff()
    with pytest.raises(FileNotFoundError):
        vpddb.diff(EXAMPLES / "no-such-fabric.json", SAMPLE)
    with pytest.raises(vpddb.Error) as refused:
        vpddb.diff({"sma": [{"sma_fru": {"pn": "x" * 13}}]}, SAMPLE)
    assert refused.value.field == "sma[0].sma_fru.pn"
