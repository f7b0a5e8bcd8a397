#!/usr/bin/env bash
# The drawing benchmarks: each workload NAME.kbs of this directory is assembled, bound and run
# headless, alternately with its peer (qpainter_peer NAME, the same shapes drawn with QPainter
# into a QImage), and so is each side's same program with no shapes (its rounds loop run zero
# times: NAME.kbs with the rounds' ForStart limit 0, qpainter_peer NAME 0), in the order korvel,
# peer, korvel without shapes, peer without shapes, so that drift of the machine cancels. Two
# ratios, peer time / korvel time (above 1 means korvel is faster):
#   total     the whole runs, start-up included; the median of the pairs' ratios;
#   marginal  the shapes alone: each side's run less its run without shapes, start-up taken off
#             both sides; the median of the peer's differences over the median of korvel's.
# Every round's times are printed, then the medians, the time per shape on each side and both
# ratios. The machine may be busy with other work: use enough pairs (the default is 7).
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
pairs=${1:-7}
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

# NAME-0: the workload without its shapes, its rounds loop (ForStart r, #1, #N, ...) run no times.
bind_without_shapes() {
  sed -E 's/^( *ForStart r, #1, )#[0-9]+,/\1#0,/' "$case_dir/$1.kbs" >"$work/$1-0.kbs"
  grep -q 'ForStart r, #1, #0,' "$work/$1-0.kbs" || { echo "bench: $1.kbs has no rounds loop" >&2; exit 1; }
  "$dir/tools/kbc/kbc" asm "$work/$1-0.kbs" -o "$work/$1-0.kbi"
  "$dir/tools/kbc/kbc" bind "$work/$1-0.kbi" -o "$work/$1-0" --runtime "$dir/src/korvel"
}

# The shapes each workload draws (text: strings; box_show: keeps with their shows).
declare -A shapes=([lines]=200160 [rects]=1460592 [ellipses]=223146 [polygons]=81144 [flood_fill]=200
                   [text]=100035 [box_show]=202860 [burst]=100800 [repaints]=2000)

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
    [ -n "${shapes[$name]:-}" ] || { echo "bench: no shape count for $name" >&2; exit 1; }
    bind "$name"
    bind_without_shapes "$name"
    ks=() ps=() k0s=() p0s=() kd=() pd=() ratios=()
    for _ in $(seq "$pairs"); do
      ks+=("$(seconds "$work/$name")")
      ps+=("$(seconds "$peer" "$name")")
      k0s+=("$(seconds "$work/$name-0")")
      p0s+=("$(seconds "$peer" "$name" 0)")
      kd+=("$(awk "BEGIN { print ${ks[-1]} - ${k0s[-1]} }")")
      pd+=("$(awk "BEGIN { print ${ps[-1]} - ${p0s[-1]} }")")
      ratios+=("$(awk "BEGIN { print ${ps[-1]} / ${ks[-1]} }")")
      printf '%-11s korvel %6.3fs (no shapes %6.3fs)  qpainter %6.3fs (no shapes %6.3fs)  total ratio %5.2f\n' \
        "$name" "${ks[-1]}" "${k0s[-1]}" "${ps[-1]}" "${p0s[-1]}" "${ratios[-1]}"
    done
    awk -v name="$name" -v n="${shapes[$name]}" -v k="$(median "${ks[@]}")" -v k0="$(median "${k0s[@]}")" \
        -v p="$(median "${ps[@]}")" -v p0="$(median "${p0s[@]}")" -v kd="$(median "${kd[@]}")" \
        -v pd="$(median "${pd[@]}")" -v total="$(median "${ratios[@]}")" 'BEGIN {
      printf "%-11s medians: korvel %.3fs, without shapes %.3fs; qpainter %.3fs, without shapes %.3fs\n", name, k, k0, p, p0
      printf "%-11s per shape: korvel %.3f us, qpainter %.3f us (%d shapes)\n", name, kd / n * 1e6, pd / n * 1e6, n
      printf "%-11s total ratio %.2f   marginal ratio %s\n\n", name, total, (kd > 0 ? sprintf("%.2f", pd / kd) : "(no time measured)")
    }'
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
