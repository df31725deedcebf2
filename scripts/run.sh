#!/usr/bin/env bash
# Builds only the studio program (no tests, no benchmarks) and starts it with the given
# arguments. Headless: QT_QPA_PLATFORM=offscreen scripts/run.sh, or xvfb-run scripts/run.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/run"
"$root/scripts/setup.sh"
TARGETS="Lumerin5 Lumerin5Connection" "$root/scripts/build.sh" "$build" Release \
  -DLUMERIN_TESTS=OFF -DLUMERIN_BENCH=OFF
exec "$build/bin/Lumerin5" "$@"
