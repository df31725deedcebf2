#!/usr/bin/env bash
# Installs what is missing, builds a release and starts the studio with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" Release
program="$root/build/release/src/app/Lumerin5"
if [[ ! -x $program ]]; then
  echo "run: everything is built, but there is no studio program to start yet."
  exit 0
fi
exec "$program" "$@"
