#!/usr/bin/env bash
# Runs each built-in benchmark (the matrix product kernel, split and join of a list) beside its
# Lua 5.4 peer, alternating A B A B so that drift of the machine cancels, and prints every pair's
# ratio (Lua time / korvel time: above 1 means korvel is faster) and their median.
# Usage: bench/builtins/run.sh [PAIRS]   (builds into build/ first, or uses the build directory
# named by KORVEL_BUILD_DIR as it stands)
set -euo pipefail
cd "$(dirname "$0")/../.."
pairs=${1:-5}
command -v lua5.4 >/dev/null || { echo "bench: needs lua5.4 (apt-get install lua5.4)" >&2; exit 1; }
dir=${KORVEL_BUILD_DIR:-$(scripts/build.sh | tail -n 1)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk "BEGIN { print $end - $start }"
}

for case in matrix split_join; do
  "$dir/tools/kbc/kbc" asm "bench/builtins/$case.kbs" -o "$work/$case.kbi"
  "$dir/tools/kbc/kbc" bind "$work/$case.kbi" -o "$work/$case" --runtime "$dir/src/korvel"
  ratios=()
  for _ in $(seq "$pairs"); do
    k=$(seconds "$work/$case")
    p=$(seconds lua5.4 "bench/builtins/$case.lua")
    ratios+=("$(awk "BEGIN { print $p / $k }")")
    printf '%-11s korvel %6.3fs  lua5.4 %6.3fs  ratio %5.2f\n' "$case" "$k" "$p" "${ratios[-1]}"
  done
  median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  printf '%-11s median ratio %.2f\n\n' "$case" "$median"
done
