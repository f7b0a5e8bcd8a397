#!/usr/bin/env bash
# Configures and builds into build/ (build-asan/ with --sanitize, build-switch/ with --switch for
# the interpreter's switch dispatch, build-fuzz/ with --fuzz for the fuzz targets). Extra arguments
# go to CMake. Prints the build directory.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
args=()
case "${1:-}" in
  --sanitize) dir=build-asan; args+=(-DKORVEL_SANITIZE=ON); shift ;;
  --switch) dir=build-switch; args+=(-DKORVEL_SWITCH_DISPATCH=ON); shift ;;
  --fuzz) dir=build-fuzz; args+=(-DKORVEL_FUZZ=ON -DKORVEL_TESTS=OFF -DKORVEL_BENCH=OFF); shift ;;
esac
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="${CXX:-clang++}" "${args[@]}" "$@" >/dev/null
cmake --build "$dir" >&2
echo "$dir"
