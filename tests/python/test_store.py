"""The store: each query against its vpdtool subcommand, put, failures and the trace reports."""

import logging
import sys
from typing import Any, Callable

import pytest

import vpddb
from conftest import DATA_DIR, SAMPLE, Tool


def dicts(found: Any) -> list[Any]:
    """A query's result as the tool's --json lists it: nothing found is the empty list."""
    if found is None:
        return []
    if isinstance(found, list):
        return [item.to_dict() for item in found]
    return [found.to_dict()]


# The subcommand, its list in --json, and the same query of the module; found
# and not found (a frame, cage, network or type-model-serial on no record).
QUERIES: list[tuple[list[str], str, Callable[[vpddb.Store], Any]]] = [
    (["cecs"], "cecs", lambda s: s.cecs()),
    (["sma-adapter", "1", "2", "1"], "sma", lambda s: s.sma_adapter(1, 2, 1)),
    (["sma-adapter", "1", "2", "2"], "sma", lambda s: s.sma_adapter(1, 2, 2)),
    (["sma-adapter", "9", "1", "1"], "sma", lambda s: s.sma_adapter(9, 1, 1)),
    (["bpa-by-network", "0"], "bpa", lambda s: s.bpa_by_network(0)),
    (["bpa-by-network", "1"], "bpa", lambda s: s.bpa_by_network(1)),
    (["bpa-by-network", "7"], "bpa", lambda s: s.bpa_by_network(7)),
    (["bpa-by-cage", "1", "1"], "bpa", lambda s: s.bpa_by_cage(1, 1)),
    (["bpa-by-cage", "5000", "0"], "bpa", lambda s: s.bpa_by_cage(5000, 0)),
    (["bpa-by-mtms", "9119-FHA*02A7C58"], "bpa", lambda s: s.bpa_by_mtms("9119-FHA", "02A7C58")),
    (["bpa-by-mtms", "9119-FHA*0000000"], "bpa", lambda s: s.bpa_by_mtms("9119-FHA", "0000000")),
    (["switch-by-cage", "1", "5"], "chassis", lambda s: s.switch_by_cage(1, 5)),
    (["switch-by-cage", "1", "9"], "chassis", lambda s: s.switch_by_cage(1, 9)),
    (["switch-by-frame", "1"], "chassis", lambda s: s.switch_by_frame(1)),
    (["switch-by-frame", "4294967295"], "chassis", lambda s: s.switch_by_frame(4294967295)),
    (["switch-by-network", "0"], "chassis", lambda s: s.switch_by_network(0)),
    (["switch-by-mtms", "7874-240*0AB1041"], "chassis", lambda s: s.switch_by_mtms("7874-240", "0AB1041")),
    (["switch-by-mtms", "7874-240*"], "chassis", lambda s: s.switch_by_mtms("7874-240", "")),
    (["switch-mtms", "1"], "switch_mtms", lambda s: s.switch_mtms(1)),
    (["switch-mtms", "3"], "switch_mtms", lambda s: s.switch_mtms(3)),
]


@pytest.mark.parametrize("args,kind,query", QUERIES, ids=[" ".join(q[0]) for q in QUERIES])
def test_each_query_gives_what_its_subcommand_prints(
    sample: Tool, args: list[str], kind: str, query: Callable[[vpddb.Store], Any]
) -> None:
    expected = sample.json(*args)[kind]
    with vpddb.open() as store:
        assert dicts(query(store)) == expected


def test_the_sample_has_what_the_queries_look_for(sample: Tool) -> None:
    # Each query above that should find something does.
    with vpddb.open() as store:
        assert len(store.sma_adapter(1, 2, 1)) == 4
        assert store.bpa_by_mtms("9119-FHA", "02A7C58") is not None
        assert store.switch_by_mtms("7874-240", "0AB1041") is not None
        assert store.switch_mtms(1)


def test_timestamp_is_the_sma_tables_time(sample: Tool) -> None:
    seconds = sample.json("timestamp")["sma_timestamp"]["seconds"]
    with vpddb.open() as store:
        stamp = store.timestamp()
    assert stamp.timestamp() == seconds
    assert stamp.utcoffset() is not None


def test_put_stores_records_that_export_gives_back(sample: Tool) -> None:
    exported = sample.export()
    records = [vpddb.ChassisRecord.from_dict(d) for d in exported["chassis"]]
    records += [vpddb.BpaRecord.from_dict(d) for d in exported["bpa"]]
    records += [vpddb.SmaRecord.from_dict(d) for d in exported["sma"]]
    with vpddb.fresh() as store:
        assert store.cecs() == []
        for record in records:
            store.put(record)
        # A second put of a location replaces its record.
        changed = records[-1]
        changed.timestamp = "2026-01-01 00:00:00"
        store.put(changed)
    exported["sma"][-1]["timestamp"] = "2026-01-01 00:00:00"
    assert sample.export() == exported
    assert (DATA_DIR / "sma_vpd.db.old").exists()


def test_put_on_a_read_only_store_fails_with_its_report(sample: Tool, reports: list[vpddb.TraceReport]) -> None:
    record = next(iter(vpddb.records("sma")))
    with vpddb.open() as store:
        with pytest.raises(vpddb.Error) as failed:
            store.put(record)
    assert reports and str(failed.value) == reports[-1].message
    assert reports[-1].entity == "putVPD" and reports[-1].level == vpddb.SOFTWARE_ERR


def test_a_store_that_cannot_be_opened(tool: Tool, caplog: pytest.LogCaptureFixture) -> None:
    DATA_DIR.rmdir()
    refused = tool.run("cecs")
    with pytest.raises(vpddb.Error) as failed:
        vpddb.open()
    # The module says what the store's report says, as vpdtool shows it.
    assert str(failed.value) == "Failed to open the chassisTbl"
    assert f"vpdtool: vpdDB: {failed.value} [SOFTWARE_ERR]" in refused.stderr
    assert [(r.levelno, r.getMessage(), r.trace_level) for r in caplog.records] == [  # type: ignore[attr-defined]
        (logging.ERROR, "vpdDB: Failed to open the chassisTbl", "SOFTWARE_ERR")
    ]
    with pytest.raises(vpddb.Error, match="Failed to open the chassisTbl"):
        vpddb.fresh()


def test_a_closed_store_answers_nothing(sample: Tool) -> None:
    with vpddb.open() as store:
        assert not store.closed
    assert store.closed
    with pytest.raises(vpddb.Error, match="the store is closed"):
        store.cecs()


@pytest.mark.parametrize("frame", [-1, 2**32, 2**70])
def test_numbers_outside_32_bits_are_refused(sample: Tool, frame: int) -> None:
    with vpddb.open() as store, pytest.raises(ValueError, match="frame: .* is out of range"):
        store.switch_by_frame(frame)


def test_a_type_model_serial_too_long_is_refused(sample: Tool) -> None:
    with vpddb.open() as store, pytest.raises(vpddb.Error) as refused:
        store.bpa_by_mtms("9119-FHA-X", "02A7C58")
    assert refused.value.field == "tm"


def test_reports_reach_the_logger_at_their_level(sample: Tool, caplog: pytest.LogCaptureFixture) -> None:
    caplog.set_level(logging.DEBUG, logger="vpddb")
    with vpddb.open() as store:
        assert store.sma_adapter(9, 1, 1) == []
    (report,) = caplog.records
    assert report.name == "vpddb" and report.levelno == logging.INFO
    assert report.getMessage() == "getSMAvpd: The specified frame 9, cage 1 is not in the smaTbl"
    assert report.trace_level == "TRACE_NOTIFY"  # type: ignore[attr-defined]


def test_a_sink_of_the_program_takes_the_reports(
    sample: Tool, reports: list[vpddb.TraceReport], caplog: pytest.LogCaptureFixture
) -> None:
    caplog.set_level(logging.DEBUG, logger="vpddb")
    with vpddb.open() as store:
        store.switch_by_frame(7)
    assert [(r.entity, r.message, r.level) for r in reports] == [
        ("getSwitchvpd", "The specified frame 7 is not find in the chassisTable", vpddb.TRACE_NOTIFY)
    ]
    assert caplog.records == []


def test_a_failing_sink_does_not_stop_the_store(sample: Tool, monkeypatch: pytest.MonkeyPatch) -> None:
    def failing(report: vpddb.TraceReport) -> None:
        raise RuntimeError("sink")

    unraisable: list[Any] = []
    monkeypatch.setattr(sys, "unraisablehook", unraisable.append)
    vpddb.set_trace_sink(failing)
    with vpddb.open() as store:
        assert store.bpa_by_cage(5000, 0) is None
        assert len(store.bpa_by_network(0)) == 1
    assert [type(u.exc_value) for u in unraisable] == [RuntimeError]
