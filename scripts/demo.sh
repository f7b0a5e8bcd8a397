#!/usr/bin/env bash
# Installs the dependencies, builds, binds the demo programs to the run-time and runs them:
# examples/demo.kbs computes and reports through the debug log; examples/hello.kbs writes text in
# the default window, in a real window where there is a display, headless otherwise, with a
# snapshot of the window written to build/demo-snapshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
dir=$(scripts/build.sh | tail -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kbc="$dir/tools/kbc/kbc"

echo "== korvel alone carries no program:"
# Headless, so that the fatal message is a line of standard error, not a box waiting for a click.
QT_QPA_PLATFORM=offscreen "$dir/src/korvel" || true

echo "== examples/demo.kbs:"
"$kbc" asm examples/demo.kbs -o "$work/demo.kbi"
"$kbc" bind "$work/demo.kbi" -o "$work/demo"
touch "$work/debug"  # the programs' diagnostic log goes here
(cd "$work" && ./demo)
cat "$work/debug"

echo "== examples/hello.kbs:"
"$kbc" asm examples/hello.kbs -o "$work/hello.kbi"
"$kbc" bind "$work/hello.kbi" -o "$work/hello"
: > "$work/debug"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  (cd "$work" && ./hello)
else
  snapshots="$PWD/$dir/demo-snapshots"
  mkdir -p "$snapshots"
  (cd "$work" && KORVEL_SNAPSHOT_DIR="$snapshots" ./hello)
  echo "no display: the window's picture is $snapshots/window-0.png"
fi
cat "$work/debug"
