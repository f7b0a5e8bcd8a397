#!/usr/bin/env bash
# Runs korvel benchmarks beside their peers. Each case DIR/NAME.kbs is assembled and bound, then
# run alternately with its peer (DIR/NAME.lua under Lua 5.4, else DIR/NAME.py under CPython),
# A B A B so that drift of the machine cancels; every pair's ratio (peer time / korvel time: above
# 1 means korvel is faster) is printed, then their median.
# Usage: bench/pairs.sh DIR PAIRS NAME...   (builds into build/ first, or uses KORVEL_BUILD_DIR)
set -euo pipefail
case_dir=$(cd "$1" && pwd)
pairs=$2
cd "$(dirname "$0")/.."
shift 2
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

for name in "$@"; do
  "$dir/tools/kbc/kbc" asm "$case_dir/$name.kbs" -o "$work/$name.kbi"
  "$dir/tools/kbc/kbc" bind "$work/$name.kbi" -o "$work/$name" --runtime "$dir/src/korvel"
  if [ -f "$case_dir/$name.lua" ]; then peer=(lua5.4 "$case_dir/$name.lua"); else peer=(python3 "$case_dir/$name.py"); fi
  ratios=()
  for _ in $(seq "$pairs"); do
    k=$(seconds "$work/$name")
    p=$(seconds "${peer[@]}")
    ratios+=("$(awk "BEGIN { print $p / $k }")")
    printf '%-11s korvel %6.3fs  %-7s %6.3fs  ratio %5.2f\n' "$name" "$k" "${peer[0]}" "$p" "${ratios[-1]}"
  done
  median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  printf '%-11s median ratio %.2f\n\n' "$name" "$median"
done
