#!/bin/sh
# Runs a test program with a private home and private, empty runtime, config and data folders, a
# studio settings file with the online update check off, and no display; removes the
# shared-memory objects named after that runtime folder afterwards.
# Under a sanitizer (ASAN_OPTIONS, UBSAN_OPTIONS or TSAN_OPTIONS set, as scripts/sanitize.sh and
# scripts/tsan.sh do), every process of the test, the programs it starts included, writes its
# reports into the test's folder: any report is printed and fails the test. The lists of matched
# suppressions that the sanitizers print at exit are no report: they are added to the folder
# LUMERIN_SANITIZER_MATCHES names (the sanitizer scripts sum them up), or printed when it is unset.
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
# Nothing draws with OpenGL: under Xvfb the xcb platform loads no OpenGL driver, whose compiler
# library, unloaded at exit, leaves allocations that the leak checker cannot name.
export QT_XCB_GL_INTEGRATION=none
identity=$(printf '%x-%x' $(stat -c '%d %i' "$dir/runtime"))
HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" \
  XDG_DATA_HOME="$dir/data" TMPDIR="$dir/tmp" \
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$@"
rc=$?
matches="$dir/matched"
for report in "$dir"/reports/*; do
  [ -s "$report" ] || continue
  # ThreadSanitizer's "Matched N suppressions" list and LeakSanitizer's "Suppressions used" table
  # go to $matches as "COUNT TYPE:TEMPLATE" lines; the rest of the file is the report.
  awk -v matches="$matches" '
    { line[NR] = $0 }
    END {
      for (i = 1; i <= NR; i++) {
        if (line[i] ~ /^ThreadSanitizer: Matched [0-9]+ suppressions/) {
          for (i++; i <= NR && line[i] ~ /^[0-9]+ [a-z_]+:/; i++)
            print line[i] >>matches
          i--
        } else if (line[i] ~ /^-+$/ && line[i + 1] == "Suppressions used:") {
          for (i += 3; i <= NR && line[i] ~ /^ *[0-9]+ +[0-9]+ /; i++) {
            split(line[i], field)
            template = line[i]
            sub(/^ *[0-9]+ +[0-9]+ /, "", template)
            print field[1] " leak:" template >>matches
          }
        } else
          print line[i]
      }
    }' "$report" >"$dir/rest"
  if grep -q '[^[:space:]]' "$dir/rest"; then
    printf '\n==== sanitizer report of a process of this test (%s):\n' "${report##*/}" >&2
    cat "$dir/rest" >&2
    [ "$rc" -ne 0 ] || rc=1
  fi
done
if [ -s "$matches" ]; then
  if [ -n "${LUMERIN_SANITIZER_MATCHES:-}" ] && [ -d "$LUMERIN_SANITIZER_MATCHES" ]; then
    cp "$matches" "$LUMERIN_SANITIZER_MATCHES/${dir##*/}"
  else
    printf '\n==== sanitizer suppressions that matched (count, suppression):\n' >&2
    cat "$matches" >&2
  fi
fi
rm -f /dev/shm/ZARIMSharedMemory?."$(id -u)"."$identity".*
rm -rf "$dir"
exit $rc
