#!/usr/bin/env bash
# Builds the benchmarks in Release, runs all of them once, and from that one run
# rewrites docs/perf/ (results.json, the raw results; cost.dat and cost.png, the
# plot) and the tables at the end of docs/PERFORMANCE.md. A run that fails, or
# that bench/report.py cannot read, leaves docs/ as it was.
# Usage: bench/run.sh [extra Google Benchmark arguments, e.g. --benchmark_filter=query/sma]
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null || need+=(cmake g++)
command -v gnuplot >/dev/null || need+=(gnuplot-nox)
command -v python3 >/dev/null || need+=(python3)
[ -e /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -e /usr/include/sqlite3.h ] || need+=(libsqlite3-dev)
if [ ${#need[@]} -gt 0 ]; then
    apt-get update -q && apt-get install -y -q --no-install-recommends "${need[@]}"
fi

# The bench preset: a Release build of vpd_bench alone, in build/bench.
cmake --preset bench
cmake --build --preset bench

# The fills of 10^4 BPA and switch chassis records take a minute between them; pass
# --benchmark_filter=. to run them too.
if [ $# -eq 0 ]; then
    set -- '--benchmark_filter=-fill/(bpa|chassis)/putVPD_fill/10000/'
fi
results=build/bench/results.json
rm -f "$results"
build/bench/bench/vpd_bench --benchmark_out="$results" --benchmark_out_format=json "$@"
python3 bench/report.py "$results"
mkdir -p docs/perf
cp "$results" docs/perf/results.json
echo "docs/PERFORMANCE.md, docs/perf/results.json, docs/perf/cost.dat and docs/perf/cost.png are written."
