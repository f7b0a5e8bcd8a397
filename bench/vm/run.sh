#!/usr/bin/env bash
# Runs each interpreter benchmark beside its peer (Lua 5.4, or CPython for string appends),
# alternating A B A B so that drift of the machine cancels, and prints every pair's ratio
# (peer time / korvel time: above 1 means korvel is faster) and their median.
# Usage: bench/vm/run.sh [PAIRS]   (builds into build/ first)
set -euo pipefail
cd "$(dirname "$0")/../.."
pairs=${1:-5}
command -v lua5.4 >/dev/null || { echo "bench: needs lua5.4 (apt-get install lua5.4)" >&2; exit 1; }
dir=$(scripts/build.sh | tail -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk "BEGIN { print $end - $start }"
}

for case in loop_sum real_arith fib array_fill append; do
  "$dir/tools/kbc/kbc" asm "bench/vm/$case.kbs" -o "$work/$case.kbi"
  "$dir/tools/kbc/kbc" bind "$work/$case.kbi" -o "$work/$case" --runtime "$dir/src/korvel"
  if [ -f "bench/vm/$case.lua" ]; then peer=(lua5.4 "bench/vm/$case.lua"); name=lua5.4
  else peer=(python3 "bench/vm/$case.py"); name=python3; fi
  ratios=()
  for _ in $(seq "$pairs"); do
    k=$(seconds "$work/$case")
    p=$(seconds "${peer[@]}")
    ratios+=("$(awk "BEGIN { print $p / $k }")")
    printf '%-11s korvel %6.3fs  %-7s %6.3fs  ratio %5.2f\n' "$case" "$k" "$name" "$p" "${ratios[-1]}"
  done
  median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  printf '%-11s median ratio %.2f\n\n' "$case" "$median"
done
