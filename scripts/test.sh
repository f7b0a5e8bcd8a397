#!/usr/bin/env bash
# Checks the layer order of src/ (scripts/check-layers.sh), installs the dependencies, builds, and
# runs the whole test suite; then runs it again under fixed calendar dates, a sample of the
# allocation-failure sweep (scripts/oom-sweep.sh runs all of it), the program tests once more on
# the interpreter's plain switch dispatch, which must behave the same, builds and checks the Debian
# packages (scripts/package.sh), and runs every fuzz target for a few seconds (scripts/fuzz.sh).
# --sanitize runs the suite on the AddressSanitizer + UndefinedBehaviorSanitizer build instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check-layers.sh
scripts/setup.sh
dir=$(scripts/build.sh "$@" | tail -n 1)
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
if [ $# -eq 0 ]; then
  scripts/test-dates.sh "$dir"
  KORVEL_OOM_SWEEP=sample ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" -R 'AllocationSweep'
  switch=$(scripts/build.sh --switch | tail -n 1)
  ctest --test-dir "$switch" --output-on-failure -j "$(nproc)" -R 'ProgramTest'
  scripts/package.sh >/dev/null
  scripts/fuzz.sh all 8
fi
