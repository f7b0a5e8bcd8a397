#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the whole test suite. --sanitize runs it on the
# AddressSanitizer + UndefinedBehaviorSanitizer build instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
dir=$(scripts/build.sh "$@" | tail -n 1)
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
