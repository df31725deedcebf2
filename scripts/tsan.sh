#!/usr/bin/env bash
# Builds the canvas, render-view, render-manager and render-target tests with ThreadSanitizer and
# runs them, every suite as a CTest test of its own (the sanitizer makes the tests several times
# slower); any report fails its test.
#   scripts/tsan.sh [BUILD_DIR]     (default build/tsan; JOBS=n sets build and test jobs;
#                                    TARGETS="a b" builds and runs other test programs,
#                                    TARGETS=all builds everything and runs every test)
#   scripts/tsan.sh BUILD_DIR -- COMMAND [ARGS...]
#       runs that command under the same settings instead of the tests (the soak session: see
#       README.md)
# Reports that third-party libraries make about themselves are suppressed by
# tests/support/tsan.supp, each with its reason; after the tests the script prints how often each
# suppression matched.
# Every test runs through tests/support/isolated.sh, which adds log_path to the options below: each
# process of the test (hostsim and the studio it starts too) writes its reports into the test's
# private folder, and any report there is printed and fails the test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build/tsan}
shift $(($# > 0 ? 1 : 0))
if [[ ${1:-} == -- ]]; then
  shift
fi
jobs=${JOBS:-$(nproc)}
targets=${TARGETS:-views_tests render_tests scene_lightnode_tests}
"$root/scripts/setup.sh"

# The build lists each test program's tests by running it, so the sanitizer settings hold for
# the build as well as for the tests. The libraries are not built with the sanitizer: copies,
# allocations and frees that their own code makes are not checked, as their other accesses
# cannot be.
export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$root/tests/support/tsan.supp:print_suppressions=1"
export QT_QPA_PLATFORM=offscreen

flags="-fsanitize=thread -fno-omit-frame-pointer"
JOBS=$jobs TARGETS=$targets "$root/scripts/build.sh" "$dir" RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
  -DLUMERIN_BENCH=OFF -DLUMERIN_TESTS_BY_SUITE=ON -DLUMERIN_TEST_TIMEOUT=1200

if (($# > 0)); then
  exec "$@"
fi
# Only the programs built here: each program's tests are named after it.
filter=()
if [[ $targets != all ]]; then
  filter=(-R "^($(sed -E 's/ +/|/g' <<<"$targets"))\\.")
fi
"$root/scripts/sanitizer-tests.sh" --test-dir "$dir" --parallel "$jobs" --output-on-failure \
  --no-tests=error "${filter[@]}"
