#!/usr/bin/env bash
# Installs what is missing, builds with assertions on and runs every test headless, in parallel.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
werror=OFF
[[ ${CI:-} == true ]] && werror=ON
"$root/scripts/build.sh" "$root/build/test" RelWithDebInfo \
  -DLUMERIN_WERROR="$werror" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$root/build/test" --parallel "$(nproc)" --output-on-failure --timeout 600 \
  -E '^soak_session_60s$'
# The soak session runs alone, after the rest.
ctest --test-dir "$root/build/test" --output-on-failure --timeout 600 -R '^soak_session_60s$'
