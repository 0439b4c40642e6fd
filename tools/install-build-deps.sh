#!/usr/bin/env bash
# Installs from Debian 12's package registry what the build needs: the compilers,
# CMake and make, the libraries, GoogleTest and the benchmark library, for every
# preset (default, asan, m32, demo, bench) and for tools/build-debs.sh.
#   tools/install-build-deps.sh        the build and its tests
#   tools/install-build-deps.sh --ci   also what .ci/run's further steps use
# Runs as root (through sudo otherwise). The lists hold one package a line, in
# alphabetical order, so that additions merge.
set -euo pipefail

build_packages=(
    build-essential
    clang
    cmake
    debhelper
    dh-python
    dpkg-dev
    g++
    g++-multilib
    git
    googletest
    libbenchmark-dev
    libcli11-dev
    libgraphviz-dev
    libgtest-dev
    liblmdb-dev
    libsimdjson-dev
    libsqlite3-dev
    make
    mypy
    nlohmann-json3-dev
    pkg-config
    pybind11-dev
    python3-dev
    python3-jsonschema
    python3-pytest
)

# CI's further steps (.ci/steps/): the browser test that must not skip, the ABI
# comparison, lint, fuzzing, valgrind, and the i386 packages with the i386
# libraries they depend on.
ci_packages=(
    abigail-tools
    binutils-i686-linux-gnu
    ca-certificates
    chromium
    clang-format
    clang-tidy
    libc6:i386
    libclang-rt-14-dev
    libgcc-s1:i386
    libstdc++6:i386
    lintian
    valgrind
)

packages=("${build_packages[@]}")
case ${1:-} in
"") ;;
--ci) packages+=("${ci_packages[@]}") ;;
*)
    echo "usage: tools/install-build-deps.sh [--ci]" >&2
    exit 2
    ;;
esac

if [ "$(id -u)" -ne 0 ]; then
    exec sudo -- "$0" "$@"
fi

export DEBIAN_FRONTEND=noninteractive
if [ "${1:-}" = --ci ]; then
    dpkg --add-architecture i386
fi
apt-get update -q
apt-get install -y -q --no-install-recommends "${packages[@]}"
