#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs them side by side, each from its seed corpus:
#   scripts/fuzz.sh [SECONDS] [FUZZER...]
#       SECONDS per fuzzer (default 600); the fuzzers named (default all five); build in
#       build/fuzz (FUZZ_DIR=...), JOBS=n build jobs. Each fuzzer's log, grown corpus and any
#       crash input stay in build/fuzz/runs/FUZZER/; the seed corpora in the tree are only read.
# Prints each fuzzer's runs and runs per second; exits non-zero when one of them found a fault.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${FUZZ_DIR:-$root/build/fuzz}
seconds=${1:-600}
shift $(($# > 0 ? 1 : 0))
declare -A corpus=(
  [connection_notification_fuzzer]=tests/connection
  [hostlink_decoder_fuzzer]=tests/hostlink
  [pictures_header_fuzzer]=tests/pictures
  [render_rgbe_fuzzer]=tests/render
  [scene_reader_fuzzer]=tests/scene/project
)
fuzzers=("$@")
((${#fuzzers[@]} > 0)) || fuzzers=(connection_notification_fuzzer hostlink_decoder_fuzzer
                                   pictures_header_fuzzer render_rgbe_fuzzer scene_reader_fuzzer)
for fuzzer in "${fuzzers[@]}"; do
  [[ -n ${corpus[$fuzzer]:-} ]] || { echo "fuzz: no fuzzer $fuzzer" >&2; exit 2; }
done

"$root/scripts/setup.sh" clang libclang-rt-14-dev
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
TARGETS="${fuzzers[*]}" "$root/scripts/build.sh" "$dir" RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DLUMERIN_BENCH=OFF

# The readers search their text with strstr from a cursor: the sanitizer's own strstr measures
# the whole rest of the text at every call, which makes reading a document quadratic.
export ASAN_OPTIONS="intercept_strstr=0:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
pids=()
for fuzzer in "${fuzzers[@]}"; do
  run="$dir/runs/$fuzzer"
  mkdir -p "$run/corpus"
  program=$(find "$dir/${corpus[$fuzzer]}" -maxdepth 1 -name "$fuzzer" -type f | head -1)
  "$program" -max_total_time="$seconds" -rss_limit_mb=4096 -malloc_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$run/" "$run/corpus" "$root/${corpus[$fuzzer]}/corpus" \
    >"$run/log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!fuzzers[@]}"; do
  fuzzer=${fuzzers[$i]}
  result=0
  wait "${pids[$i]}" || result=$?
  log="$dir/runs/$fuzzer/log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if ((result == 0)); then
    echo "fuzz: $fuzzer clean: ${runs:-?} runs, ${rate:-?} runs/s"
  else
    echo "fuzz: $fuzzer FAILED (exit $result) after ${runs:-?} runs; see $log"
    status=1
  fi
done
exit $status
