#!/usr/bin/env bash
# The built-in library's benchmarks: the matrix product kernel and split/join of a long list.
# Usage: bench/builtins/run.sh [PAIRS]
exec "$(dirname "$0")/../pairs.sh" "$(dirname "$0")" "${1:-5}" matrix split_join
