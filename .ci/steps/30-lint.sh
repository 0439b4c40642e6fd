#!/usr/bin/env bash
# Lint: clang-tidy (checks in .clang-tidy, every warning an error) over the
# library, the trace stand-in, the fabric's libraries, vpdtool and the Python module, and
# clang-format over every C++ file of the repository. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/../.."

# The lint preset only configures: clang-tidy reads its compile commands. It leaves
# out the tests and the example, whose own copies of the store compile the library
# sources again: a source listed twice misleads clang-tidy's analyzer.
build=build/lint
cmake --preset lint >/dev/null

echo "clang-format: $(clang-format --version)"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "clang-tidy: $(clang-tidy --version | grep -i version)"
sources=$(git ls-files 'vpdDB/src/*.cpp' 'trace/src/*.cpp' 'fabric/*.cpp' 'tools/*.cpp')
# The Python module, where the build has it (pybind11 and python3-dev found).
if grep -q '/python/src/' "$build/compile_commands.json"; then
    sources="$sources $(git ls-files 'python/src/*.cpp')"
fi
# One file per run, in parallel; any diagnostic fails the step.
if ! printf '%s\n' $sources | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet >"$build/tidy.txt" 2>"$build/tidy.err"; then
    cat "$build/tidy.txt"
    grep -v 'warnings\? generated' "$build/tidy.err" || true
    echo "clang-tidy found warnings"
    exit 1
fi
echo "lint passed: $(echo $sources | wc -w) sources clean under clang-tidy, every C++ file formatted"
