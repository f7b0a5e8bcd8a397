#!/usr/bin/env bash
# Installs the dependencies, builds, binds the demo program to the run-time and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
dir=$(scripts/build.sh | tail -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== korvel alone carries no program:"
# Headless, so that the fatal message is a line of standard error, not a box waiting for a click.
QT_QPA_PLATFORM=offscreen "$dir/src/korvel" || true

echo "== examples/demo.kbs, assembled and bound:"
"$dir/tools/kbc/kbc" asm examples/demo.kbs -o "$work/demo.kbi"
"$dir/tools/kbc/kbc" bind "$work/demo.kbi" -o "$work/demo"
touch "$work/debug"  # the program's diagnostic log goes here
(cd "$work" && ./demo)
cat "$work/debug"
