#!/bin/sh
# Runs a test program with a private home and private, empty runtime, config and data folders, a
# studio settings file with the online update check off, and no display; removes the
# shared-memory objects named after that runtime folder afterwards.
# Under a sanitizer (ASAN_OPTIONS, UBSAN_OPTIONS or TSAN_OPTIONS set, as scripts/sanitize.sh and
# scripts/tsan.sh do), every process of the test, the programs it starts included, writes its
# reports into the test's folder: any report is printed and fails the test.
dir=$(mktemp -d "${TMPDIR:-/tmp}/lumerin-test.XXXXXX") || exit 1
mkdir -m 700 "$dir/runtime" "$dir/config" "$dir/tmp" "$dir/home" "$dir/data" "$dir/reports"
mkdir "$dir/config/Tessmoor"
printf '[General]\nGlCheckForUpdates=0\n' >"$dir/config/Tessmoor/LumerinV5.conf"
for sanitizer in ASAN UBSAN TSAN; do
  eval "options=\${${sanitizer}_OPTIONS:-}"
  if [ -n "$options" ]; then
    export "${sanitizer}_OPTIONS=$options:log_path=$dir/reports/$sanitizer"
  fi
done
identity=$(printf '%x-%x' $(stat -c '%d %i' "$dir/runtime"))
HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" \
  XDG_DATA_HOME="$dir/data" TMPDIR="$dir/tmp" \
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$@"
rc=$?
for report in "$dir"/reports/*; do
  if [ -s "$report" ]; then
    printf '\n==== sanitizer report of a process of this test (%s):\n' "${report##*/}" >&2
    cat "$report" >&2
    [ "$rc" -ne 0 ] || rc=1
  fi
done
rm -f /dev/shm/ZARIMSharedMemory?."$(id -u)"."$identity".*
rm -rf "$dir"
exit $rc
