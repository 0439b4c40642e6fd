#!/usr/bin/env bash
# Fuzzes the table files and load's inventory document for a bounded time: a
# clang build of the libFuzzer targets, each run from its seeds for about a
# minute. Any finding (a crash, an
# address or undefined-behaviour report, a broken promise, a hang) fails the step
# and leaves the input that caused it under build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${VPD_FUZZ_SECONDS:-60}
build=build/fuzz
# The fuzz preset: configure with clang, build the targets, run every seed once.
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc) cmake --workflow --preset fuzz

rm -rf "$build/corpus" "$build/corpus-inventory" "$build/findings"
mkdir -p "$build/corpus" "$build/findings"
# The seeds stay as they are; what the run finds goes to a corpus of its own.
"$build/tests/fuzz/table_fuzz" -max_total_time="$seconds" -max_len=12000 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/" "$build/corpus" tests/data/fuzz-seeds
# The inventory from the examples' fabric and a few rejected documents.
mkdir -p "$build/corpus-inventory"
"$build/tests/fuzz/inventory_fuzz" -max_total_time="$seconds" -max_len=16000 -timeout=10 -rss_limit_mb=2048 \
    -dict=tests/fuzz/inventory.dict -print_final_stats=1 -artifact_prefix="$build/findings/inventory-" \
    "$build/corpus-inventory" tests/data/inventory-seeds examples
