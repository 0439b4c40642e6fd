#!/usr/bin/env bash
# The whole test suite of a plain build under valgrind memcheck. Any invalid
# access, any definite or indirect leak and any uninitialised byte handed to a
# system call (every write of a record to a table file is one) fails the step.
# The crash test sees valgrind and kills fewer, slower writers (20).
set -euo pipefail
cd "$(dirname "$0")/../.."

# The valgrind presets: a plain debug build, and the suite without the tables
# beyond 4 GiB (gigabytes of zeros through memcheck show nothing the small tables
# do not) and the package test, which runs CMake and the compiler rather than the library.
cmake --preset valgrind
cmake --build --preset valgrind -j "$(nproc)"
# Dashboard mode (-T) looks for its build tree in the current directory unless told.
ctest --preset valgrind --test-dir build/valgrind -T memcheck -j "$(nproc)" \
    --overwrite MemoryCheckCommand="$(command -v valgrind)" \
    --overwrite "MemoryCheckCommandOptions=--error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect --track-origins=yes"
