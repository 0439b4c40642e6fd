#!/usr/bin/env bash
# The archive of snapshots and the commands on it, on a fabric of 1,000 CECs
# with every slot filled (bench/fullFabric.py), in the benchmark store of a
# Release build: the size of an export and of the archive after 60 daily
# snapshots with one changed part each, and the times of whole vpdtool runs of
# diff, find and history. Usage: bench/history.sh [SNAPSHOTS]
set -euo pipefail
cd "$(dirname "$0")/.."
snapshots=${1:-60}

cmake --preset bench >/dev/null
cmake --build --preset bench --target vpdtool_bench >/dev/null
tool=build/bench/bench/vpdtool_bench
data=build/bench/bench-data
work=build/bench/history
rm -rf "$work"
mkdir -p "$work" "$data"
archive=$work/archive

python3 bench/fullFabric.py "$work/fabric.json"
"$tool" load "$work/fabric.json" >/dev/null
"$tool" export -o "$work/export.json"
# One part a day replaced in place, as a collector's putVPD writes it: the serial
# of one SMA record, another each day.
for day in $(seq 1 "$snapshots"); do
    if [ "$day" -gt 1 ]; then
        python3 - "$data/sma_vpd.db" "$day" <<'PY'
import sys
table, day = sys.argv[1], int(sys.argv[2])
with open(table, "r+b") as f:
    f.seek(160 * (day * 97 % 8000) + 4 + 70)  # the record's sma_fru.sn
    f.write(b"YL9%09d" % day)
PY
    fi
    "$tool" snapshot --archive "$archive" >/dev/null
done
echo "export: $(stat -c %s "$work/export.json") bytes"
echo "archive after $snapshots snapshots: $(du -sb "$archive" | cut -f1) bytes"

# The same fabric with a DCA swap, a riser replaced, an EC level changed and an SMA removed, loaded over it.
python3 - "$work/fabric.json" "$work/changed.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
d["chassis"][10]["dca1_fru"], d["chassis"][20]["dca1_fru"] = d["chassis"][20]["dca1_fru"], d["chassis"][10]["dca1_fru"]
d["chassis"][30]["riser"][3]["riser_fru"]["sn"] = "YL8000000001"
d["sma"][100]["sma_fru"]["ec"] = "H86455"
del d["sma"][500]
json.dump(d, open(sys.argv[2], "w"), indent=2)
PY
# The whole run of one vpdtool command (exit 1, something found or changed, included).
timed() {
    local TIMEFORMAT="%R s  vpdtool $*"
    time { "$tool" "$@" >/dev/null || [ $? -eq 1 ]; }
}
timed history "YL9000000030" --archive "$archive"
timed history --location sma:1:1:0 --archive "$archive"
timed find YL9000000030 --archive "$archive"
timed diff @1 @-1 --archive "$archive"
"$tool" load "$work/changed.json" >/dev/null
timed diff
timed diff "$work/fabric.json" "$work/changed.json"
