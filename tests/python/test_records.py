"""Records: every table against vpdtool export, and records built from dicts checked as load checks them."""

import json
from pathlib import Path
from typing import Any

import pytest

import vpddb
from conftest import DATA_DIR, MISWIRED, SAMPLE, Tool

RECORD_TYPES = {"sma": vpddb.SmaRecord, "bpa": vpddb.BpaRecord, "chassis": vpddb.ChassisRecord}


@pytest.mark.parametrize("fabric", [SAMPLE, MISWIRED], ids=["sample", "miswired"])
def test_every_table_as_export_lists_it(tool: Tool, fabric: Path) -> None:
    tool.load(fabric)
    exported = tool.export()
    for kind, record_type in RECORD_TYPES.items():
        records = list(vpddb.records(kind))
        assert records, kind
        assert all(type(r) is record_type for r in records)
        assert [r.to_dict() for r in records] == exported[kind]
        # The dict of export gives the record back, and the record its dict.
        assert [record_type.from_dict(d) for d in exported[kind]] == records


def test_the_old_generation_and_a_stray_tail(tool: Tool) -> None:
    tool.load(SAMPLE)
    tool.load(MISWIRED)
    old = [r.to_dict() for r in vpddb.records("sma", old=True)]
    assert old == json.loads(SAMPLE.read_text())["sma"]
    # A trailing partial record is no record.
    with open(DATA_DIR / "sma_vpd.db", "ab") as table:
        table.write(b"\x01" * 80)
    assert [r.to_dict() for r in vpddb.records("sma")] == json.loads(MISWIRED.read_text())["sma"]


def test_a_table_that_cannot_be_read(tool: Tool) -> None:
    with pytest.raises(vpddb.Error, match=r"bpa_vpd\.db: No such file or directory"):
        vpddb.records("bpa")
    with pytest.raises(ValueError, match="no table of the kind"):
        vpddb.records("riser")


# A record that load rejects, the field that it names, and the record's kind.
BAD_RECORDS: list[tuple[str, dict[str, Any], str]] = [
    ("sma", {"sma_fru": {"pn": "45D2871-00012"}}, "sma_fru.pn"),
    ("sma", {"loc_id": {"frame": 4096}}, "loc_id.frame"),
    ("sma", {"loc_id": {"type": "BPA"}}, "loc_id.type"),
    ("sma", {"neighbor_id": {"type": "BUS"}}, "neighbor_id.type"),
    ("sma", {"cec_mtms": {"tm": "9125-F2A", "model": "x"}}, "cec_mtms.model"),
    ("sma", {"timestamp": "2025-03-04\x0710:04"}, "timestamp"),
    ("sma", {"timestamp": 20250304}, "timestamp"),
    ("bpa", {"bpr1_fru": [{}, {}, {}, {}]}, "bpr1_fru"),
    ("bpa", {"bpd2_fru": [{}, {"sn": "\u0100"}]}, "bpd2_fru[1].sn"),
    ("chassis", {"riser": [{}, {"port1": "17"}]}, "riser[1].port1"),
    ("chassis", {"riser": [{"port2": 2**31}]}, "riser[0].port2"),
    ("chassis", {"dca1_fru": {"ec": 12}}, "dca1_fru.ec"),
]


@pytest.mark.parametrize("kind,record,field", BAD_RECORDS)
def test_a_bad_record_is_refused_as_load_refuses_it(tool: Tool, kind: str, record: dict[str, Any], field: str) -> None:
    with pytest.raises(vpddb.Error) as refused:
        RECORD_TYPES[kind].from_dict(record)
    assert isinstance(refused.value, ValueError)
    assert refused.value.field == field
    # vpdtool load says the same of the same record, placed in its list.
    document = DATA_DIR.parent / "vpddb-bad-record.json"
    document.write_text(json.dumps({kind: [record]}))
    loaded = tool.run("load", str(document))
    assert loaded.returncode == 2
    assert f"{document}: {kind}[0].{refused.value}\n" in loaded.stderr


def test_verbatim_takes_what_export_writes_from_a_damaged_table() -> None:
    odd = {"loc_id": {"type": "BPA", "frame": 1}, "timestamp": "\x01\xff"}
    with pytest.raises(vpddb.Error):
        vpddb.SmaRecord.from_dict(odd)
    record = vpddb.SmaRecord.from_dict(odd, verbatim=True)
    assert record.loc_id.type == vpddb.BPA
    assert record.timestamp == "\x01\xff"


def test_attributes_read_and_set_whole_values(sample: Tool) -> None:
    record = next(iter(vpddb.records("chassis")))
    exported = sample.export()["chassis"][0]
    assert record.loc_id.frame == exported["loc_id"]["frame"]
    assert record.loc_id.type == vpddb.CHASSIS
    assert record.sw_mtms.se == exported["sw_mtms"]["se"]
    assert len(record.riser) == 16
    assert record.riser[3].to_dict() == exported["riser"][3]
    assert record.riser[3].riser_fru.sn == exported["riser"][3]["riser_fru"]["sn"]

    record.dca1_fru = vpddb.Fru(ds="DCA", pn="44V1234", sn="YL1234")
    record.riser = [vpddb.Riser(port1=3, nbr1=vpddb.Location(type=vpddb.SMA, frame=1, cage=2, chip=4))]
    assert record.to_dict()["dca1_fru"]["pn"] == "44V1234"
    assert record.riser[0].nbr1.chip == 4 and record.riser[0].port1 == 3
    assert record.riser[1] == vpddb.Riser()
    with pytest.raises(vpddb.Error) as refused:
        record.sw_mtms = vpddb.Mtms.from_dict({"tm": "7874-240", "se": "0AB1041X"})
    assert refused.value.field == "se"
    with pytest.raises(vpddb.Error) as refused:
        record.timestamp = "x" * 29
    assert refused.value.field == "timestamp"
    # Parts are values: a part of a record is changed by setting the record's attribute.
    with pytest.raises(AttributeError):
        record.sw_fru.sn = "Y"  # type: ignore[misc]
    assert vpddb.Riser.from_dict({"port1": 5}) == vpddb.Riser(port1=5)
    assert eval(repr(record), {"ChassisRecord": vpddb.ChassisRecord}) == record


def test_a_value_nested_without_end_is_refused_not_followed() -> None:
    endless: list[Any] = []
    endless.append(endless)
    deep: dict[str, Any] = {}
    for _ in range(100_000):
        deep = {"sma_fru": deep}
    for value in ({"riser": endless}, deep):
        with pytest.raises(ValueError, match="nested more than"):
            vpddb.ChassisRecord.from_dict(value)
    with pytest.raises(TypeError, match="not <class 'object'>"):
        vpddb.SmaRecord(sma_fru=object())
