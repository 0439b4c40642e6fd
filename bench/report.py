#!/usr/bin/env python3
"""Turns the JSON of one benchmark run into the tables of docs/PERFORMANCE.md, the
plot data docs/perf/cost.dat and the plot docs/perf/cost.png (drawn by gnuplot)."""
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DOCS = os.path.join(ROOT, "docs")
PERF = os.path.join(DOCS, "perf")
KINDS = ["sma", "bpa", "chassis"]
RECORD_BYTES = {"sma": 160, "bpa": 1508, "chassis": 2284}
# Ratio to the read(2) limit that every query must stay within on 10^5 records.
QUERY_TARGET = {"sma": 2.0, "bpa": 1.5, "chassis": 1.5}


# The fields Google Benchmark writes for every run; the rest of a run are its counters.
STANDARD_FIELDS = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
                   "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit",
                   "aggregate_name", "aggregate_unit", "error_occurred", "error_message", "label"}


class Run(dict):
    """One benchmark's results. A counter the report reads and the benchmark no longer
    writes stops the report with the names of both, rather than with a bare KeyError."""

    def __missing__(self, key):
        sys.exit("bench/report.py: the benchmark {} has no counter {}".format(self["name"], key))


def load(path):
    """The run's context, its benchmarks named group/kind/operation/records (keyed by those
    four parts) and every benchmark by its full name, in the order of the run."""
    with open(path) as f:
        run = json.load(f)
    results = {}
    every = {}
    failed = []
    for b in map(Run, run["benchmarks"]):
        if b.get("run_type") == "aggregate":
            continue
        if b.get("error_occurred"):
            failed.append("{}: {}".format(b["name"], b.get("error_message", "failed")))
            continue
        every[b["name"]] = b
        parts = b["name"].split("/")
        if len(parts) >= 4 and parts[3].isdigit():
            results[(parts[0], parts[1], parts[2], int(parts[3]))] = b
    if failed:
        sys.exit("bench/report.py: benchmarks of {} failed:\n  {}".format(path, "\n  ".join(failed)))
    return run["context"], results, every


def fmt(x, digits=3):
    if x is None:
        return "-"
    if x >= 1000:
        return "{:,.0f}".format(x)
    return "{:.{}g}".format(x, digits)


def seconds(b):
    """Seconds of one call: the benchmark's manual time per iteration."""
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
    return b["real_time"] * scale


def sizes(results, group, kind, op):
    return sorted(n for (g, k, o, n) in results if (g, k, o) == (group, kind, op))


def ops(results, group, kind):
    seen = []
    for (g, k, o, n) in results:
        if (g, k) == (group, kind) and o not in seen:
            seen.append(o)
    return seen


def machine(context):
    caches = ", ".join("L{} {} KiB".format(c["level"], c["size"] // 1024) for c in context.get("caches", [])
                       if c["type"] in ("Data", "Unified"))
    return [
        "- Processor: {} ({} CPUs seen, {:.0f} MHz), caches {}".format(
            context.get("cpu_model", "?"), context.get("num_cpus", "?"), context.get("mhz_per_cpu", 0), caches),
        "- Kernel: {}; compiler: {}; SQLite {}".format(
            context.get("kernel", "?"), context.get("compiler", "?"), context.get("sqlite", "?")),
        "- Run: {}, load average {} at the start; tables in the page cache".format(
            context.get("date", "?"), ", ".join("{:.2f}".format(x) for x in context.get("load_avg", []))),
    ]


def query_tables(results):
    lines = []
    for kind in KINDS:
        lines.append("")
        lines.append("**{} table ({} bytes a record)**: ns per record scanned (ratio to the read(2) limit)".format(
            kind.upper() if kind != "chassis" else "Switch chassis", RECORD_BYTES[kind]))
        lines.append("")
        ns = sizes(results, "query", kind, "showVPD")
        lines.append("| operation | " + " | ".join("{:,}".format(n) for n in ns) + " |")
        lines.append("|---|" + "---|" * len(ns))
        row = ["read(2) limit"]
        for n in ns:
            b = results.get(("query", kind, "showVPD", n))
            row.append(fmt(b["limit_ns_per_record"]) if b else "-")
        lines.append("| " + " | ".join(row) + " |")
        for op in ops(results, "query", kind):
            row = [op]
            for n in ns:
                b = results.get(("query", kind, op, n))
                if b is None:
                    row.append("-")
                elif "ns_per_record" not in b:
                    row.append("{} us a call".format(fmt(seconds(b) * 1e6)))
                elif op.startswith("showVPD"):
                    row.append("{} (printers {}, x{})".format(fmt(b["ns_per_record"]), fmt(b["printer_ns_per_record"]),
                                                            fmt(b["ratio_to_printers"])))
                else:
                    row.append("{} (x{})".format(fmt(b["ns_per_record"]), fmt(b["ratio_to_limit"])))
            lines.append("| " + " | ".join(row) + " |")
    return lines


def store_tables(results):
    lines = ["", "| store | records | us a call | one scan + one write, us | ratio | ratio to the limit scan + write |",
             "|---|---|---|---|---|---|"]
    for kind in KINDS:
        for op in ops(results, "store", kind):
            for n in sizes(results, "store", kind, op):
                b = results[("store", kind, op, n)]
                lines.append("| {} {} | {:,} | {} | {} | {} | {} |".format(
                    kind, op, n, fmt(seconds(b) * 1e6), fmt(b["scan_us"] + b["write_us"]),
                    fmt(b["ratio_to_scan_plus_write"]), fmt(b["ratio_to_limit_plus_write"])))
    lines += ["", "| fill from empty | records | s in all | us a store | scan ns a record | ratio to n^2/2 record scans |",
              "|---|---|---|---|---|---|"]
    for kind in KINDS:
        for n in sizes(results, "fill", kind, "putVPD_fill"):
            b = results[("fill", kind, "putVPD_fill", n)]
            lines.append("| {} | {:,} | {} | {} | {} | {} |".format(
                kind, n, fmt(seconds(b)), fmt(b["us_per_store"]), fmt(b["scan_ns_per_record"]),
                fmt(b["ratio_to_half_n2_scans"])))
    return lines


def sqlite_tables(results):
    lines = ["", "| SQLite | records | SQLite us | this store us | SQLite / this store |", "|---|---|---|---|---|"]
    for kind in KINDS:
        for op in ops(results, "sqlite", kind):
            for n in sizes(results, "sqlite", kind, op):
                b = results[("sqlite", kind, op, n)]
                lines.append("| {} {} | {:,} | {} | {} | {} |".format(
                    kind, op, n, fmt(b["sqlite_us"]), fmt(b["store_us"]), fmt(b["ratio_sqlite_to_store"])))
    return lines


def reference_tables(results):
    lines = ["", "| 10^5 records | SMA ns a record | BPA ns a record | switch chassis ns a record |",
             "|---|---|---|---|"]
    names = []
    for kind in KINDS:
        for group in ("reference", "limit"):
            for op in ops(results, group, kind):
                if (group, op) not in names:
                    names.append((group, op))
    for group, op in names:
        row = ["{} {}".format(group, op)]
        for kind in KINDS:
            b = results.get((group, kind, op, 100000))
            if b is None:
                row.append("-")
            elif "ratio_to_limit" in b:
                row.append("{} (x{})".format(fmt(b["ns_per_record"]), fmt(b["ratio_to_limit"])))
            else:
                row.append(fmt(b["ns_per_record"]))
        lines.append("| " + " | ".join(row) + " |")
    return lines


def memory_table(results):
    lines = ["", "| scan | records | heap allocations a call | heap bytes a call | peak RSS growth, KiB |",
             "|---|---|---|---|---|"]
    for op in ("getSMAvpd", "getSMAvpd_missing"):
        for n in sizes(results, "query", "sma", op):
            b = results[("query", "sma", op, n)]
            lines.append("| sma {} | {:,} | {} | {} | {} |".format(op, n, fmt(b["allocs_per_call"]),
                                                                   fmt(b["heap_bytes_per_call"]),
                                                                   fmt(b["peak_rss_growth_kib"])))
    return lines


def targets(results):
    lines = ["", "| target (10^5 records, one run) | measured | met |", "|---|---|---|"]
    for kind in KINDS:
        worst = None
        for op in ops(results, "query", kind):
            b = results.get(("query", kind, op, 100000))
            if b is None or op.startswith("showVPD") or "ratio_to_limit" not in b:
                continue
            if worst is None or b["ratio_to_limit"] > worst[1]:
                worst = (op, b["ratio_to_limit"])
        if worst:
            lines.append("| every {} query <= {} x the limit | worst {} x{} | {} |".format(
                kind, QUERY_TARGET[kind], worst[0], fmt(worst[1]), "yes" if worst[1] <= QUERY_TARGET[kind] else "NO"))
    # The dump is bounded by the printers when reading the table is a small part of it.
    for kind in KINDS:
        for op in ("showVPD", "showVPD_devnull"):
            b = results.get(("query", kind, op, 100000))
            if b:
                share = b["limit_ns_per_record"] / b["ns_per_record"]
                lines.append("| {} {} bounded by the printers | reading the file {:.1%} of the dump; "
                             "dump / printers alone x{} | {} |".format(
                                 kind, op, share, fmt(b["ratio_to_printers"]), "yes" if share < 0.1 else "NO"))
    for kind in KINDS:
        for op in ops(results, "store", kind):
            b = results.get(("store", kind, op, 100000))
            if b:
                lines.append("| {} {} <= 1.5 x one scan + one write | x{} | {} |".format(
                    kind, op, fmt(b["ratio_to_scan_plus_write"]), "yes" if b["ratio_to_scan_plus_write"] <= 1.5 else "NO"))
    small = results.get(("query", "sma", "getSMAvpd", 1000))
    large = results.get(("query", "sma", "getSMAvpd", 1000000))
    if small and large:
        same = small["heap_bytes_per_call"] == large["heap_bytes_per_call"] and large["peak_rss_growth_kib"] == 0
        lines.append("| peak memory of a scan the same for 10^3 and 10^6 records | {} and {} heap bytes a call, RSS growth {} KiB | {} |".format(
            fmt(small["heap_bytes_per_call"]), fmt(large["heap_bytes_per_call"]), fmt(large["peak_rss_growth_kib"]),
            "yes" if same else "NO"))
    return lines


def before_after(results, baseline):
    lines = ["", "| 10^5 records | before: ns a record (x limit) | now: ns a record (x limit) |", "|---|---|---|"]
    for group in ("query", "store"):
        for kind in KINDS:
            for op in ops(results, group, kind):
                old = baseline.get((group, kind, op, 100000))
                new = results.get((group, kind, op, 100000))
                if old is None or new is None or "ns_per_record" not in new or op.startswith("showVPD"):
                    continue
                ratio = "ratio_to_limit" if group == "query" else "ratio_to_scan_plus_write"
                lines.append("| {} {} | {} (x{}) | {} (x{}) |".format(
                    kind, op, fmt(old["ns_per_record"]), fmt(old[ratio]), fmt(new["ns_per_record"]), fmt(new[ratio])))
        if group == "query":
            lines += ["", "| 10^5 records | before: us a call | now: us a call |", "|---|---|---|"]
            for kind in KINDS:
                for op in ops(results, group, kind):
                    old = baseline.get((group, kind, op, 100000))
                    new = results.get((group, kind, op, 100000))
                    if old and new and "ns_per_record" not in new:
                        lines.append("| {} {} | {} | {} |".format(kind, op, fmt(seconds(old) * 1e6),
                                                                 fmt(seconds(new) * 1e6)))
            lines += ["", "| store, 10^5 records | before: ns a record (x one scan + one write) "
                      "| now: ns a record (x one scan + one write) |", "|---|---|---|"]
    return lines


def capacity(results):
    """The largest tables that stay within 10 ms a query and 1 s a full reload, at the
    per-record costs of this run's 10^5-record tables."""
    lines = ["", "| table | slowest full scan, ns a record | records within 10 ms a query "
             "| records read in 1 s (every table read once) | records refilled by putVPD from empty in 1 s |",
             "|---|---|---|---|---|"]
    for kind in KINDS:
        worst = None
        for op in ops(results, "query", kind):
            b = results.get(("query", kind, op, 100000))
            if b and "ratio_to_limit" in b and not op.startswith("showVPD") and "network1" not in op \
                    and op != "getCECmtms":
                worst = max(worst or 0, b["ns_per_record"])
        if worst is None:
            continue
        per_record = worst * 1e-9
        fill = None
        for n in (10000, 1000):
            b = results.get(("fill", kind, "putVPD_fill", n))
            if b:
                fill = b
                break
        # A fill of n records costs about n^2/2 record reads (times the measured excess).
        excess = fill["ratio_to_half_n2_scans"] if fill else 1.0
        refill = (2 * 1.0 / (per_record * excess)) ** 0.5
        lines.append("| {} | {} | {:,.0f} | {:,.0f} | {:,.0f} |".format(
            kind, fmt(worst), 0.010 / per_record, 1.0 / per_record, refill))
    return lines


def load_table(every):
    """The whole store filled at once: the tool end to end beside the replacement it
    uses, the putVPD fill, SQLite and LMDB, all in the same iteration."""
    return counter_table([b for name, b in every.items() if name.startswith("load/")], show_time=False)


# Groups of four-part names (group/kind/operation/records) with sections of their own above.
OWN_SECTIONS = {"query", "store", "fill", "sqlite", "reference", "limit", "load"}
# Headings of the groups shown by counter_table; any other group is headed by its name.
GROUP_TITLES = {"sharing": "Sharing the tables between processes", "links": "The cabling: links",
                "graph": "The cabling: graph", "report": "The cabling: report"}
# Column headings of counters, in the order of the columns; any other counter is
# headed by its name and comes after them.
COUNTER_TITLES = {"records": "records", "sma": "SMA records", "chassis": "switch chassis records",
                  "tool_load_s": "vpdtool load, s", "replacement_s": "replacement, s",
                  "putvpd_fill_s": "putVPD fill, s", "sqlite_s": "SQLite, s", "lmdb_s": "LMDB, s",
                  "ratio_tool_to_sqlite": "vpdtool / SQLite", "ratio_tool_to_lmdb": "vpdtool / LMDB", "ratio_sqlite_to_replacement": "SQLite / replacement",
                  "ratio_fill_to_replacement": "putVPD fill / replacement",
                  "bytes": "bytes written", "svg": "of them SVG"}


def counters(b):
    return [k for k in b if k not in STANDARD_FIELDS]


def counter_table(benchmarks, show_time=True):
    """A table of benchmarks, one a row: the name past its group, the time of one
    iteration, then every counter any of them has, in the order first seen."""
    columns = []
    for b in benchmarks:
        columns += [c for c in counters(b) if c not in columns]
    order = list(COUNTER_TITLES)
    columns.sort(key=lambda c: order.index(c) if c in order else len(order))
    head = ["benchmark"] + (["time an iteration"] if show_time else []) + [COUNTER_TITLES.get(c, c) for c in columns]
    lines = ["", "| " + " | ".join(head) + " |", "|---" * len(head) + "|"]
    for b in benchmarks:
        # The name past its group, without the run's settings ("iterations:1", "manual_time").
        parts = b["name"].split("/")[1:]
        row = ["/".join(p for p in parts if ":" not in p and p not in ("manual_time", "real_time"))]
        if show_time:
            row.append("{} {}".format(fmt(b["real_time"]), b["time_unit"]))
        row += [fmt(b.get(c)) for c in columns]
        lines.append("| " + " | ".join(row) + " |")
    return lines


def other_sections(every):
    """A section for each group of benchmarks that has none of its own: the locks, the
    cabling and whatever benchmark is added later, so that every run shows whole."""
    groups = {}
    for name, b in every.items():
        group = name.split("/", 1)[0]
        if group not in OWN_SECTIONS:
            groups.setdefault(group, []).append(b)
    text = []
    for group, benchmarks in groups.items():
        text += ["", "### " + GROUP_TITLES.get(group, group), ""]
        # One table for each set of counters, so that no column stands empty.
        kinds = {}
        for b in benchmarks:
            kinds.setdefault(tuple(counters(b)), []).append(b)
        for same in kinds.values():
            text += counter_table(same)
    return text


# The plotted operations of each kind: (label, group, operation).
PLOTTED = {
    "sma": [("read(2) limit", "limit", None), ("getSMAvpd", "query", "getSMAvpd"),
            ("getCECmtms", "query", "getCECmtms"), ("showVPD", "query", "showVPD"),
            ("putVPD append", "store", "putVPD_append"), ("SQLite scan", "sqlite", "scan_by_network"),
            ("SQLite look-up", "sqlite", "lookup_frame_cage"), ("SQLite upsert", "sqlite", "upsert")],
    "bpa": [("read(2) limit", "limit", None), ("getBPAvpdNW", "query", "getBPAvpdNW_missing"),
            ("getBPAvpd", "query", "getBPAvpd_last"), ("showVPD", "query", "showVPD"),
            ("putVPD append", "store", "putVPD_append"), ("SQLite scan", "sqlite", "scan_by_network"),
            ("SQLite look-up", "sqlite", "lookup_frame_cage"), ("SQLite upsert", "sqlite", "upsert")],
    "chassis": [("read(2) limit", "limit", None), ("getSwitchvpdNW", "query", "getSwitchvpdNW_missing"),
                ("getSwitchvpd", "query", "getSwitchvpd_last"), ("showVPD", "query", "showVPD"),
                ("putVPD append", "store", "putVPD_append"), ("SQLite scan", "sqlite", "scan_by_network"),
                ("SQLite look-up", "sqlite", "lookup_frame_cage"), ("SQLite upsert", "sqlite", "upsert")],
}


def plot_data(results):
    blocks = []
    for kind in KINDS:
        labels = [label for label, _, _ in PLOTTED[kind]]
        rows = ["# {}: records, then us a call of: {}".format(kind, "; ".join(labels))]
        for n in sizes(results, "query", kind, "showVPD"):
            row = [str(n)]
            for label, group, op in PLOTTED[kind]:
                if group == "limit":
                    b = results.get(("query", kind, "showVPD", n))
                    value = b["limit_ns_per_record"] * n / 1000 if b else None
                else:
                    b = results.get((group, kind, op, n))
                    if b is None:
                        value = None
                    elif group == "query":
                        value = b["ns_per_record"] * n / 1000
                    else:
                        value = seconds(b) * 1e6
                row.append("NaN" if value is None else "{:.6g}".format(value))
            rows.append(" ".join(row))
        blocks.append("\n".join(rows))
    return "\n\n\n".join(blocks) + "\n"


GNUPLOT = """set terminal pngcairo size 1500,520 font ",10"
set output '{png}'
set logscale xy
set xrange [500:2000000]
set format x "10^{{%L}}"
set format y "10^{{%L}}"
set grid
set key top left font ",8"
set xlabel "records in the table"
set ylabel "us per call"
set multiplot layout 1,{count}
{panels}
unset multiplot
"""


def plot(results, dat, png):
    """Draws a panel for each kind of table the run measured; False when it measured none."""
    panels = []
    for index, kind in enumerate(KINDS):
        if not sizes(results, "query", kind, "showVPD"):
            continue
        curves = []
        for column, (label, _, _) in enumerate(PLOTTED[kind]):
            curves.append("'{}' index {} using 1:{} with linespoints title '{}'".format(dat, index, column + 2, label))
        title = {"sma": "SMA table, 160-byte records", "bpa": "BPA table, 1508-byte records",
                 "chassis": "Switch chassis table, 2284-byte records"}[kind]
        panels.append("set title '{}'\nplot {}".format(title, ", \\\n     ".join(curves)))
    if not panels:
        return False
    script = GNUPLOT.format(png=png, panels="\n".join(panels), count=len(panels))
    subprocess.run(["gnuplot"], input=script.encode(), check=True, cwd=ROOT)
    return True


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(PERF, "results.json")
    context, results, every = load(source)
    earlier = sys.argv[2] if len(sys.argv) > 2 else os.path.join(PERF, "baseline.json")
    baseline = load(earlier)[1] if os.path.exists(earlier) else {}

    # Everything is worked out before the first file is written, so that a run the
    # report cannot read leaves the page, the data and the plot as they were.
    text = ["<!-- The part below is written by bench/report.py from docs/perf/results.json. -->", "",
            "### Machine", ""] + machine(context)
    text += ["", "### Targets", ""] + targets(results)
    text += ["", "### Queries and the dump", ""] + query_tables(results)
    text += ["", "### Storing", ""] + store_tables(results)
    text += ["", "### How big a fabric", ""] + capacity(results)
    text += ["", "### Against SQLite", ""] + sqlite_tables(results)
    if any(name.startswith("load/") for name in every):
        text += ["", "### Filling the whole store", ""] + load_table(every)
    text += ["", "### Memory of a scan", ""] + memory_table(results)
    text += ["", "### Reading the file other ways", ""] + reference_tables(results)
    text += other_sections(every)
    if baseline:
        text += ["", "### Before the tuning (docs/perf/baseline.json, the same benchmarks on the library as it was)",
                 ""] + before_after(results, baseline)
    generated = "\n".join(text) + "\n"
    data = plot_data(results)

    doc = os.path.join(DOCS, "PERFORMANCE.md")
    begin, end = "<!-- results begin -->", "<!-- results end -->"
    with open(doc) as f:
        page = f.read()
    if begin not in page or end not in page:
        sys.exit("bench/report.py: {} has no {} ... {} for the results".format(doc, begin, end))
    page = re.sub(re.escape(begin) + ".*" + re.escape(end), lambda m: begin + "\n" + generated + end, page,
                  flags=re.S)

    if shutil.which("gnuplot") is None:
        sys.exit("bench/report.py: gnuplot draws the plot: install gnuplot-nox")
    os.makedirs(PERF, exist_ok=True)
    # The data and the plot are made beside their places and moved there together.
    dat = os.path.join(PERF, "cost.dat")
    png = os.path.join(PERF, "cost.png")
    with open(dat + ".new", "w") as f:
        f.write(data)
    if plot(results, os.path.relpath(dat + ".new", ROOT), os.path.relpath(png + ".new", ROOT)):
        os.replace(png + ".new", png)
    else:
        print("bench/report.py: the run has no query benchmarks: {} is left as it was".format(png))
    os.replace(dat + ".new", dat)
    with open(doc, "w") as f:
        f.write(page)

if __name__ == "__main__":
    main()
