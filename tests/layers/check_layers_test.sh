#!/usr/bin/env bash
# The layer check on small trees made here: each case plants one file and says whether the check
# must pass, and for a failure which offence it must name.
# Usage: check_layers_test.sh SOURCE_DIR
set -euo pipefail
check=$1/scripts/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A clean tree: each folder includes one below it, and runtime installs the hook vm offers.
base_tree() {
  rm -rf "$work/tree"
  for dir in platform base values image vm toolkit builtins graphics objects runtime; do
    mkdir -p "$work/tree/src/$dir"
  done
  printf '#pragma once\nvoid setEndHook(void (*hook)(int));\n' >"$work/tree/src/vm/interpreter.h"
  printf '#include "base/errors.h"\n#include "vm/interpreter.h"\nvoid setEndHook(void (*)(int)) {}\n' \
    >"$work/tree/src/vm/interpreter.cpp"
  printf '#include "vm/interpreter.h"\n#include "platform/x.h"\n' >"$work/tree/src/toolkit/window.cpp"
  printf '#include "objects/a.h"\n#include "vm/interpreter.h"\nvoid wire() { setEndHook(nullptr); }\n' \
    >"$work/tree/src/runtime/wiring.cpp"
}

# expect CASE STATUS [TEXT]: runs the check on the tree; STATUS is pass or fail, and a failure
# must print TEXT.
expect() {
  local name=$1 status=$2 text=${3:-} output rc=0
  output=$("$check" "$work/tree" 2>&1) || rc=$?
  if [[ $status == pass && $rc -ne 0 ]] || [[ $status == fail && $rc -eq 0 ]] ||
     [[ -n $text && $output != *"$text"* ]]; then
    echo "FAILED: $name (exit $rc, wanted $status${text:+ naming \"$text\"})"
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

base_tree
expect "a tree whose includes point down" pass

base_tree
printf '#include "vm/errors.h"\n' >"$work/tree/src/values/number.cpp"
expect "values includes vm" fail "src/values/number.cpp:1: values includes vm"

base_tree
printf '#include <cstdint>\n\n#include "objects/event_queue.h"\n' >"$work/tree/src/graphics/text_input.cpp"
expect "graphics includes objects" fail "src/graphics/text_input.cpp:3: graphics includes objects"

base_tree
printf '#include "toolkit/printing.h"\n' >"$work/tree/src/builtins/printer_files.h"
expect "builtins includes toolkit, its sibling" fail "builtins includes toolkit"

base_tree
printf '#include "image/image.h"\n' >"$work/tree/src/image/loader.cpp"
printf '  #  include "platform/x.h"\n' >"$work/tree/src/image/other.cpp"
expect "includes inside the folder and below it" pass

base_tree
printf '#include "vm/interpreter.h"\nvoid install() { setEndHook(nullptr); }\n' >"$work/tree/src/builtins/library.cpp"
expect "a hook installed by builtins" fail "src/builtins/library.cpp:2: hook installed outside src/runtime/"

base_tree
printf 'void f(Bar* bar) { bar->setPageStep(0); widget.setFocusHandler(1); }\n' >"$work/tree/src/toolkit/bars.cpp"
expect "member functions named like hooks" pass

base_tree
mkdir "$work/tree/src/extras"
expect "a folder without a layer" fail "src/extras: folder without a layer"

base_tree
printf 'int main() {}\n' >"$work/tree/src/main.cpp"
expect "a file outside the layer folders" fail "src/main.cpp: file outside every layer folder"

if ((failures > 0)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case behaved"
