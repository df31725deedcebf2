#!/usr/bin/env bash
# Configures and builds the project: scripts/build.sh BUILD_DIR BUILD_TYPE [cmake args...]
#   The configure step runs only for a new folder or other arguments; the build itself re-runs it
#   when a CMake file changed.
#   JOBS=n sets the build jobs (default CMAKE_BUILD_PARALLEL_LEVEL, else every core);
#   TARGETS="a b" builds only those targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?build folder}
type=${2:?build type}
shift 2
args=(-G Ninja -DCMAKE_BUILD_TYPE="$type")
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
args+=("$@")
stamp="$dir/.configure-arguments"
wanted=$(printf '%s\n' "${args[@]}")
if [[ ! -f $dir/build.ninja || ! -f $stamp || $(<"$stamp") != "$wanted" ]]; then
  rm -f "$stamp"
  cmake -S "$root" -B "$dir" "${args[@]}"
  printf '%s\n' "$wanted" >"$stamp"
fi
build=(--parallel "${JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}")
if [[ -n ${TARGETS:-} ]]; then
  read -ra targets <<<"$TARGETS"
  build+=(--target "${targets[@]}")
fi
cmake --build "$dir" "${build[@]}"
