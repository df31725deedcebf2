#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test
# under them: the first error stops its test, leaks are checked at exit.
#   scripts/sanitize.sh [BUILD_DIR]     (default build/sanitize; JOBS=n sets build and test jobs)
#   scripts/sanitize.sh BUILD_DIR -- COMMAND [ARGS...]
#       runs that command under the same settings instead of the tests; TARGETS="a b" builds
#       only those targets (the soak session: see README.md)
# Known leaks of third-party libraries are suppressed by tests/support/lsan.supp, which names
# nothing of ours; after the tests the script prints how often each suppression matched.
# Every test runs through tests/support/isolated.sh, which adds log_path to the options below: each
# process of the test (hostsim and the studio it starts too) writes its reports into the test's
# private folder, and any report there is printed and fails the test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build/sanitize}
shift $(($# > 0 ? 1 : 0))
if [[ ${1:-} == -- ]]; then
  shift
fi
jobs=${JOBS:-$(nproc)}
"$root/scripts/setup.sh"

# The build lists each test program's tests by running it, so the sanitizer settings hold for
# the build as well as for the tests.
# The image library's texture system frees itself through a type of another size, which the
# sized-delete check would report at every shutdown. An allocation larger than memory returns
# null, as without the sanitizer: the program refuses such a request with its reason.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:new_delete_type_mismatch=0:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
JOBS=$jobs "$root/scripts/build.sh" "$dir" RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DLUMERIN_BENCH=OFF

if (($# > 0)); then
  exec "$@"
fi
"$root/scripts/sanitizer-tests.sh" --test-dir "$dir" --parallel "$jobs" --output-on-failure \
  --timeout 1200 --no-tests=error
