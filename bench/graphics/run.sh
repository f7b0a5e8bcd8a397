#!/usr/bin/env bash
# The drawing benchmarks: each workload NAME.kbs of this directory is assembled, bound and run
# headless, alternately with its peer (qpainter_peer NAME, the same shapes drawn with QPainter
# into a QImage), A B A B so that drift of the machine cancels; every pair's ratio (peer time /
# korvel time: above 1 means korvel is faster) is printed, then their median.
#
# With --xvfb it measures instead what a display adds: a burst of 100,800 lines (burst.kbs) under
# Xvfb and headless, less what the display adds to a run that only starts and ends (start.kbs),
# and the cost of one repaint of the whole window (repaints.kbs, which brings the window up to
# date 2,000 times); the burst should cost no more than headless plus one repaint per
# 16-millisecond frame.
#
# Usage: bench/graphics/run.sh [--xvfb] [PAIRS] [NAME...]
#   (builds into build/ first, or uses KORVEL_BUILD_DIR)
set -euo pipefail
case_dir=$(cd "$(dirname "$0")" && pwd)
xvfb=0
if [ "${1:-}" = --xvfb ]; then xvfb=1; shift; fi
pairs=${1:-5}
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(lines rects ellipses polygons flood_fill text box_show)
cd "$case_dir/../.."
dir=${KORVEL_BUILD_DIR:-$(scripts/build.sh | tail -n 1)}
peer=$dir/bench/graphics/qpainter_peer
[ -x "$peer" ] || { echo "bench: no $peer (configure with -DKORVEL_BENCH=ON)" >&2; exit 1; }
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

bind() {
  "$dir/tools/kbc/kbc" asm "$case_dir/$1.kbs" -o "$work/$1.kbi"
  "$dir/tools/kbc/kbc" bind "$work/$1.kbi" -o "$work/$1" --runtime "$dir/src/korvel"
}

# Wall-clock seconds of a headless run (no display: the run-time and the peer both draw offscreen;
# the peer's Qt gets a runtime directory of its own, as the run-time makes one for itself).
mkdir -m 700 "$work/runtime"
seconds() {
  local start end
  start=$(date +%s.%N)
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" "$@" >/dev/null
  end=$(date +%s.%N)
  awk "BEGIN { print $end - $start }"
}

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

if [ "$xvfb" = 0 ]; then
  for name in "${names[@]}"; do
    bind "$name"
    ratios=()
    for _ in $(seq "$pairs"); do
      k=$(seconds "$work/$name")
      p=$(seconds "$peer" "$name")
      ratios+=("$(awk "BEGIN { print $p / $k }")")
      printf '%-11s korvel %6.3fs  qpainter %6.3fs  ratio %5.2f\n' "$name" "$k" "$p" "${ratios[-1]}"
    done
    printf '%-11s median ratio %.2f\n\n' "$name" "$(median "${ratios[@]}")"
  done
  exit 0
fi

command -v Xvfb >/dev/null || { echo "bench: --xvfb needs Xvfb (apt-get install xvfb)" >&2; exit 1; }
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 800x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
on_display() {
  local start end
  start=$(date +%s.%N)
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" "$@" >/dev/null
  end=$(date +%s.%N)
  awk "BEGIN { print $end - $start }"
}
bind start
bind burst
bind repaints
starts_x=() starts_h=() bursts_x=() bursts_h=() repaints_x=() repaints_h=()
for _ in $(seq "$pairs"); do
  starts_x+=("$(on_display "$work/start")")
  starts_h+=("$(seconds "$work/start")")
  bursts_x+=("$(on_display "$work/burst")")
  bursts_h+=("$(seconds "$work/burst")")
  repaints_x+=("$(on_display "$work/repaints")")
  repaints_h+=("$(seconds "$work/repaints")")
  printf 'start  xvfb %6.3fs  headless %6.3fs   burst  xvfb %6.3fs  headless %6.3fs   repaints  xvfb %6.3fs  headless %6.3fs\n' \
    "${starts_x[-1]}" "${starts_h[-1]}" "${bursts_x[-1]}" "${bursts_h[-1]}" "${repaints_x[-1]}" "${repaints_h[-1]}"
done
awk -v sx="$(median "${starts_x[@]}")" -v sh="$(median "${starts_h[@]}")" -v bx="$(median "${bursts_x[@]}")" \
    -v bh="$(median "${bursts_h[@]}")" -v rx="$(median "${repaints_x[@]}")" -v rh="$(median "${repaints_h[@]}")" 'BEGIN {
  repaint = (rx - rh) / 2000
  frames = (bx - sx) / 0.016
  added = (bx - bh) - (sx - sh)
  printf "medians: start under Xvfb %.3fs, headless %.3fs; burst under Xvfb %.3fs, headless %.3fs\n", sx, sh, bx, bh
  printf "the display adds %.4fs to the burst beyond what it adds to starting and ending\n", added
  printf "one repaint of the whole window costs %.1f us; %d frames of 16 ms allow %.4fs\n", repaint * 1e6, frames, frames * repaint
  printf "bar (added <= frames x repaint): %s\n", (added <= frames * repaint) ? "met" : "not met"
}'
