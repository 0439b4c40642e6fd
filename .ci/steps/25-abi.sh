#!/usr/bin/env bash
# The ABI of libvpdDB.so.1 and libvpdtrace.so.1 against the baselines under abi/:
# the builds of the presets default (amd64) and m32 (i386), compared by abidiff.
# Any difference fails: an incompatible change, and an addition until
# abi/abi.sh update has put it into the baselines in the same commit.
set -euo pipefail
cd "$(dirname "$0")/../.."

echo "abidiff: $(abidiff --version)"
bash abi/abi.sh check
