#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
dir=$(scripts/build.sh | tail -n 1)
echo "== korvel without a bound image:"
"$dir/src/korvel" || true
