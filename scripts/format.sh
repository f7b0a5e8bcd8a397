#!/usr/bin/env bash
# Lays out the C++ sources with clang-format (.clang-format). --check changes nothing and fails,
# naming the files, when a file is not laid out so. --tidy runs the naming checks of .clang-tidy
# over src/ instead, with the compile commands of build/ (scripts/build.sh makes them).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-apply}
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
                                     'fuzz/*.cpp' 'fuzz/*.h' 'bench/*.cpp' 'bench/*.h')
case "$mode" in
  apply) clang-format -i "${files[@]}" ;;
  --check) clang-format --dry-run --Werror "${files[@]}" ;;
  --tidy)
    [ -f build/compile_commands.json ] || { echo "format.sh: build/compile_commands.json is missing; run scripts/build.sh" >&2; exit 1; }
    git ls-files -- 'src/*.cpp' | xargs -P "${JOBS:-4}" -n 8 clang-tidy --quiet -p build ;;
  *) echo "usage: scripts/format.sh [--check | --tidy]" >&2; exit 2 ;;
esac
