#!/usr/bin/env bash
# The allocation-failure sweep in full: every program test runs once for each of its memory block
# allocations with that allocation failing, and must end with error 5000 raised (trapped or
# uncaught), without a crash, a leak or a corrupt heap (tests/programs/allocation_sweep_test.cpp).
# --sanitize sweeps on the AddressSanitizer + UndefinedBehaviorSanitizer build. CI runs a sample
# of it (KORVEL_OOM_SWEEP=sample) in scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(scripts/build.sh "$@" | tail -n 1)
KORVEL_OOM_SWEEP=full ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" -R 'AllocationSweep'
