#!/usr/bin/env bash
# The whole test suite of a plain build under valgrind memcheck. Any invalid
# access, any definite or indirect leak and any uninitialised byte handed to a
# system call (every write of a record to a table file is one) fails the step.
# The crash test sees valgrind and kills fewer, slower writers (20).
set -euo pipefail
cd "$(dirname "$0")/../.."

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q --no-install-recommends cmake make g++ libgtest-dev valgrind

cmake -S . -B build-valgrind -DVPD_WARNINGS_AS_ERRORS=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-valgrind -j "$(nproc)"

# Left out: the tables beyond 4 GiB (gigabytes of zeros through memcheck show
# nothing the small tables do not) and the package test, which runs CMake and the
# compiler rather than the library.
ctest --test-dir build-valgrind -T memcheck -j "$(nproc)" --output-on-failure -E 'bigTableTest|package' \
    --overwrite MemoryCheckCommand="$(command -v valgrind)" \
    --overwrite "MemoryCheckCommandOptions=--error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect --track-origins=yes"
