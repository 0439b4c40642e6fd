"""The VPD store of the switch fabric: its tables, records and cabling.

open() gives a read-only store on the tables as they are, fresh() a fresh one;
records(), links() and diff() read whole tables. The store's trace reports go to the
logging logger "vpddb" unless the program installs its own sink.
"""

import logging
from typing import Callable, Optional

from ._vpddb import (
    BOARD,
    BPA,
    CHASSIS,
    COMMENTS,
    CONFIG_ERR,
    DCA,
    HARDWARE_ERR,
    ISB,
    NSB,
    RISER,
    SMA,
    SOFTWARE_ERR,
    STATUS_REPORT,
    TRACE_NOTIFY,
    USER_ERR,
    WARNING,
    BpaRecord,
    Cec,
    ChassisRecord,
    Error,
    Fru,
    Location,
    Mtms,
    Riser,
    SmaRecord,
    Store,
    TableRecords,
    TraceReport,
    diff,
    fresh,
    links,
    open,
    records,
)
from . import _vpddb

__all__ = [
    "BOARD", "BPA", "CHASSIS", "DCA", "ISB", "NSB", "RISER", "SMA",
    "COMMENTS", "CONFIG_ERR", "HARDWARE_ERR", "SOFTWARE_ERR", "STATUS_REPORT", "TRACE_NOTIFY", "USER_ERR",
    "WARNING",
    "BpaRecord", "Cec", "ChassisRecord", "Error", "Fru", "Location", "Mtms", "Riser", "SmaRecord", "Store",
    "TableRecords", "TraceReport",
    "diff", "fresh", "level_name", "links", "logger", "open", "records", "set_trace_sink",
]

logger = logging.getLogger("vpddb")

# A report's level is a set of bits; its most severe one decides, as for syslog.
_LEVELS = (
    (HARDWARE_ERR, "HARDWARE_ERR", logging.CRITICAL),
    (SOFTWARE_ERR, "SOFTWARE_ERR", logging.ERROR),
    (CONFIG_ERR, "CONFIG_ERR", logging.ERROR),
    (USER_ERR, "USER_ERR", logging.ERROR),
    (WARNING, "WARNING", logging.WARNING),
    (TRACE_NOTIFY, "TRACE_NOTIFY", logging.INFO),
    (STATUS_REPORT, "STATUS_REPORT", logging.INFO),
    (COMMENTS, "COMMENTS", logging.DEBUG),
)


def level_name(level: int) -> str:
    """The name of a report's most severe level ("TRACE_NOTIFY", ...), or "level N"."""
    for bit, name, _ in _LEVELS:
        if level & bit:
            return name
    return f"level {level}"


def _logging_level(level: int) -> int:
    for bit, _, logging_level in _LEVELS:
        if level & bit:
            return logging_level
    return logging.DEBUG


def _log_report(report: TraceReport) -> None:
    logger.log(
        _logging_level(report.level),
        "%s: %s",
        report.entity,
        report.message,
        extra={"trace_level": level_name(report.level), "trace_entity": report.entity},
    )


def set_trace_sink(sink: Optional[Callable[[TraceReport], None]]) -> None:
    """Hands every trace report of the store to sink; None logs them to the logger "vpddb" again."""
    _vpddb._set_sink(_log_report if sink is None else sink)


set_trace_sink(None)
