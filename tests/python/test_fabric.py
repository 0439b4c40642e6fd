"""The cabling: links() against vpdtool links --json."""

from pathlib import Path

import pytest

import vpddb
from conftest import MISWIRED, SAMPLE, Tool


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
