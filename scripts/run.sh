#!/usr/bin/env bash
# Builds only the studio program (no tests, no benchmarks) and starts it with the given
# arguments. Headless: QT_QPA_PLATFORM=offscreen scripts/run.sh, or xvfb-run scripts/run.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/run"
"$root/scripts/setup.sh"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMERIN_TESTS=OFF \
      -DLUMERIN_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target Lumerin5 Lumerin5Connection
exec "$build/bin/Lumerin5" "$@"
