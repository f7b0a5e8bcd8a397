#!/usr/bin/env bash
# Runs korvel benchmarks beside their peers. Each case DIR/NAME.kbs is assembled and bound, then
# run alternately with its peers (DIR/NAME.lua under Lua 5.4 and, when it is installed, under
# LuaJIT with its compiler off; else DIR/NAME.py under CPython), A B C A B C so that drift of the
# machine cancels; every round's ratio for each peer (peer time / korvel time: above 1 means
# korvel is faster) is printed, then their medians.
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

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for name in "$@"; do
  "$dir/tools/kbc/kbc" asm "$case_dir/$name.kbs" -o "$work/$name.kbi"
  "$dir/tools/kbc/kbc" bind "$work/$name.kbi" -o "$work/$name" --runtime "$dir/src/korvel"
  # Each peer as its label and its command line.
  labels=()
  commands=()
  if [ -f "$case_dir/$name.lua" ]; then
    labels+=("lua5.4"); commands+=("lua5.4 $case_dir/$name.lua")
    if command -v luajit >/dev/null; then labels+=("luajit -joff"); commands+=("luajit -joff $case_dir/$name.lua"); fi
  else
    labels+=("python3"); commands+=("python3 $case_dir/$name.py")
  fi
  ratios=()
  for _ in $(seq "$pairs"); do
    k=$(seconds "$work/$name")
    line=$(printf '%-11s korvel %6.3fs' "$name" "$k")
    for p in "${!commands[@]}"; do
      read -r -a peer <<<"${commands[$p]}"
      t=$(seconds "${peer[@]}")
      r=$(awk "BEGIN { print $t / $k }")
      ratios[$p]+="$r "
      line+=$(printf '  %-12s %6.3fs ratio %5.2f' "${labels[$p]}" "$t" "$r")
    done
    echo "$line"
  done
  for p in "${!commands[@]}"; do
    # shellcheck disable=SC2086
    printf '%-11s median ratio %.2f against %s\n' "$name" "$(median ${ratios[$p]})" "${labels[$p]}"
  done
  echo
done
