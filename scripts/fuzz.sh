#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds: scripts/fuzz.sh TARGET SECONDS [LIBFUZZER ARGS...]
# TARGET is interpreter, image_bmp, image_png, image_jpeg, object_call, kbc_asm or kbc_dis (fuzz/),
# or all for each of them in turn, SECONDS each (CI's smoke run: scripts/fuzz.sh all 8). Builds
# build-fuzz/ first (KORVEL_FUZZ: clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer), then makes the seeds anew: the program tests, the examples and the
# tutorial assembled into images (or their sources, for kbc_asm) with the regression images, small
# image files of every kind for the decoders, or a few runs of object calls; and the dictionary of
# the target's input. The corpus the fuzzer grows is kept in build-fuzz/fuzz-work/TARGET/corpus
# for the next run; an input that crashes is written to build-fuzz/fuzz-work/TARGET/artifacts/
# and the script fails. The last line says how many inputs ran in how long.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS [LIBFUZZER ARGS...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
if [ "$target" = all ]; then
  for each in $(sed -n 's/^set(KORVEL_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/CMakeLists.txt); do
    "$0" "$each" "$seconds" "$@"
  done
  exit 0
fi
# Runs of several targets side by side share one build, made by the first.
mkdir -p build-fuzz
dir=$(flock build-fuzz/.build-lock scripts/build.sh --fuzz | tail -n 1)
fuzzer="$dir/fuzz/fuzz_$target"
if [ ! -x "$fuzzer" ]; then
  echo "fuzz.sh: no fuzz target '$target' (see fuzz/CMakeLists.txt)" >&2
  exit 2
fi
work="$dir/fuzz-work/$target"
seeds="$work/seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$work/corpus" "$work/artifacts"

sources() { ls tests/programs/*.kbs examples/*.kbs docs/tutorial/*.kbs 2>/dev/null; }

dict=()
case "$target" in
  interpreter | kbc_dis)
    # Sources that are meant not to assemble are left out.
    for source in $(sources); do
      "$dir/tools/kbc/kbc" asm "$source" -o "$seeds/$(basename "$source" .kbs).kbi" 2>/dev/null || true
    done
    cp tests/regressions/*.img "$seeds/"
    "$dir/fuzz/make_inputs" bcode-dict "$work/bcode.dict"
    dict=(-dict="$work/bcode.dict")
    ;;
  object_call)
    "$dir/fuzz/make_inputs" object-seeds "$seeds"
    "$dir/fuzz/make_inputs" object-dict "$work/object.dict"
    dict=(-dict="$work/object.dict")
    ;;
  kbc_asm)
    for source in $(sources); do cp "$source" "$seeds/"; done
    "$dir/fuzz/make_inputs" kbc-dict "$work/kbc.dict"
    dict=(-dict="$work/kbc.dict")
    ;;
  image_bmp | image_png | image_jpeg)
    mkdir -p "$work/images"
    "$dir/fuzz/make_inputs" images "$work/images"
    extension=${target#image_}
    cp "$work/images/"*."${extension/jpeg/jpg}" "$seeds/"
    rm -rf "$work/images"
    ;;
esac

log="$work/last-run.log"
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  "${dict[@]}" "$@" "$work/corpus" "$seeds" >"$log" 2>&1 || status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
# Runs in separate processes (-fork=N) print no final statistics, only progress lines
# "#RUNS: cov: ... oom/timeout/crash: O/T/C ...".
progress=$(grep -E '^#[0-9]+: ' "$log" | tail -n 1 || true)
if [ -z "$runs" ] && [ -n "$progress" ]; then
  runs=$(sed 's/^#\([0-9]*\):.*/\1/' <<<"$progress")
  faults=$(sed -n 's/.*oom\/timeout\/crash: \([0-9/]*\).*/\1/p' <<<"$progress")
  if [ "${faults:-0/0/0}" != 0/0/0 ] || [ -n "$(ls "$work/artifacts")" ]; then
    echo "fuzz.sh: $target: oom/timeout/crash $faults; inputs in $work/artifacts" >&2
    status=1
  fi
fi
took=$(sed -n 's/^stat::.*//; s/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' "$log" | tail -n 1)
if [ "$status" -ne 0 ]; then
  grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$log" | head -n 20 >&2 || true
  echo "fuzz.sh: $target failed after ${runs:-?} inputs; the log is $log" >&2
  exit 1
fi
echo "fuzz.sh: $target ran ${runs:-0} inputs in ${took:-$seconds} s without a crash (corpus $(ls "$work/corpus" | wc -l) inputs)"
