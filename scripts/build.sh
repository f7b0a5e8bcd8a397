#!/usr/bin/env bash
# Configures and builds into build/ (or build-asan/ with --sanitize). Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
args=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  args+=(-DKORVEL_SANITIZE=ON)
  shift
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="${CXX:-clang++}" "${args[@]}" "$@" >/dev/null
cmake --build "$dir"
echo "$dir"
