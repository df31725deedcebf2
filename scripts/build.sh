#!/usr/bin/env bash
# Configures and builds the project: scripts/build.sh BUILD_DIR BUILD_TYPE [cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?build folder}
type=${2:?build type}
shift 2
args=(-G Ninja -DCMAKE_BUILD_TYPE="$type")
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$dir" "${args[@]}" "$@"
cmake --build "$dir" --parallel "$(nproc)"
