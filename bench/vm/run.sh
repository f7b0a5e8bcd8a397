#!/usr/bin/env bash
# The interpreter's benchmarks: a counting loop, real arithmetic, recursive calls, array
# elements, a mix in the shape of a compiled program and in-place string appends.
# Usage: bench/vm/run.sh [PAIRS]
exec "$(dirname "$0")/../pairs.sh" "$(dirname "$0")" "${1:-5}" loop_sum real_arith fib array_fill mixed append
