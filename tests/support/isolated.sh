#!/bin/sh
# Runs a test program with private, empty runtime and config folders and no display; removes
# the shared-memory objects named after that runtime folder afterwards.
dir=$(mktemp -d "${TMPDIR:-/tmp}/lumerin-test.XXXXXX") || exit 1
mkdir -m 700 "$dir/runtime" "$dir/config" "$dir/tmp"
identity=$(printf '%x-%x' $(stat -c '%d %i' "$dir/runtime"))
XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" TMPDIR="$dir/tmp" \
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$@"
rc=$?
rm -f /dev/shm/ZARIMSharedMemory?."$(id -u)"."$identity".*
rm -rf "$dir"
exit $rc
