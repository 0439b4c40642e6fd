#!/usr/bin/env bash
# Fuzzes every reader of outside input for a bounded time: a clang build of the
# libFuzzer targets, each run from its seeds for its share of the step's time
# (the table files, each cabling plan and the inventory a quarter each). Any
# finding (a crash, an address or undefined-behaviour report, a broken promise,
# a hang) fails the step and leaves the input that caused it under build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${VPD_FUZZ_SECONDS:-80}
build=build/fuzz
# The fuzz preset: configure with clang, build the targets, run every seed once.
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc) cmake --workflow --preset fuzz

rm -rf "$build/corpus" "$build/findings"
mkdir -p "$build/findings"
# fuzz TARGET SHARE MAX_LEN SEEDS...: SHARE of the seconds, in quarters. The
# seeds stay as they are; what the run finds goes to a corpus of its own.
fuzz() {
    local target=$1 share=$2 max_len=$3
    shift 3
    mkdir -p "$build/corpus/$target"
    "$build/tests/fuzz/$target" -max_total_time=$((seconds * share / 4)) -max_len="$max_len" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
        "$build/corpus/$target" "$@"
}
fuzz table_fuzz 1 12000 tests/data/fuzz-seeds
# The plans are seeded from the examples' plan and a few cases of their own.
mkdir -p "$build/plan-seeds/json" "$build/plan-seeds/csv"
cp examples/sample-plan.json tests/data/plan-seeds/json/* "$build/plan-seeds/json/"
cp examples/sample-plan.csv tests/data/plan-seeds/csv/* "$build/plan-seeds/csv/"
fuzz plan_json_fuzz 1 8192 "$build/plan-seeds/json"
fuzz plan_csv_fuzz 1 8192 "$build/plan-seeds/csv"
# The inventory from the examples' fabrics and a few documents of its own.
fuzz inventory_fuzz 1 16000 -dict=tests/fuzz/inventory.dict tests/data/inventory-seeds examples
