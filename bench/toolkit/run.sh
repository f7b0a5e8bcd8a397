#!/usr/bin/env bash
# The cost of the window system's message step to the interpreter: bench/vm/loop_sum.kbs polls
# every 320 instructions, and runs alternately with the step installed and without it (a switch
# of the benchmark build only), A B A B so that drift of the machine cancels. Prints each pair's
# slowdown, and the slowdown between the fastest runs of each kind. Usage: bench/toolkit/run.sh [PAIRS]
set -euo pipefail
cd "$(dirname "$0")/../.."
pairs=${1:-7}
dir=build-bench
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DKORVEL_TESTS=OFF \
  -DCMAKE_CXX_FLAGS=-DKORVEL_BENCH_SWITCHES >/dev/null
cmake --build "$dir" >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$dir/tools/kbc/kbc" asm bench/vm/loop_sum.kbs -o "$work/loop_sum.kbi"
"$dir/tools/kbc/kbc" bind "$work/loop_sum.kbi" -o "$work/loop_sum" --runtime "$dir/src/korvel"

# Processor seconds (user + system): the step's cost is processor time, and on a shared machine
# the wall clock mostly measures the neighbours.
seconds() {
  /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null
  awk '{ print $1 + $2 }' "$work/time"
}

# The fastest run of each kind is the one the neighbours disturbed least; the figure is the
# slowdown between the two fastest runs, with the median of the pairs beside it.
slowdowns=()
best_with=999999
best_without=999999
for _ in $(seq "$pairs"); do
  with=$(seconds "$work/loop_sum")
  without=$(seconds env KORVEL_BENCH_NO_MESSAGE_STEP=1 "$work/loop_sum")
  best_with=$(awk "BEGIN { print ($with < $best_with) ? $with : $best_with }")
  best_without=$(awk "BEGIN { print ($without < $best_without) ? $without : $best_without }")
  slowdowns+=("$(awk "BEGIN { print ($with / $without - 1) * 100 }")")
  printf 'loop_sum  with step %6.3fs  without %6.3fs  slowdown %6.2f%%\n' "$with" "$without" "${slowdowns[-1]}"
done
median=$(printf '%s\n' "${slowdowns[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
printf 'loop_sum  fastest with step %.3fs, without %.3fs: slowdown %.2f%% (median of pairs %.2f%%)\n' \
  "$best_with" "$best_without" "$(awk "BEGIN { print ($best_with / $best_without - 1) * 100 }")" "$median"
