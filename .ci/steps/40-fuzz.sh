#!/usr/bin/env bash
# Fuzzes the table files for a bounded time: a clang build of the libFuzzer
# target, run from the seed corpus for about a minute. Any finding (a crash, an
# address or undefined-behaviour report, a broken promise, a hang) fails the step
# and leaves the input that caused it under build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q --no-install-recommends cmake make clang libclang-rt-14-dev

seconds=${VPD_FUZZ_SECONDS:-60}
CXX=clang++ cmake -S . -B build-fuzz -DVPD_WARNINGS_AS_ERRORS=ON -DVPD_BUILD_TESTS=OFF -DVPD_BUILD_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j "$(nproc)" --target table_fuzz
ctest --test-dir build-fuzz --output-on-failure

rm -rf build-fuzz/corpus build-fuzz/findings
mkdir -p build-fuzz/corpus build-fuzz/findings
# The seeds stay as they are; what the run finds goes to a corpus of its own.
build-fuzz/tests/fuzz/table_fuzz -max_total_time="$seconds" -max_len=12000 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/findings/ build-fuzz/corpus tests/data/fuzz-seeds
