#!/usr/bin/env bash
# Runs ctest with the given arguments under a sanitizer script's settings, then prints how often
# each suppression matched over every process of every test (tests/support/isolated.sh collects
# the sanitizers' lists); exits with ctest's code.
set -uo pipefail
matches=$(mktemp -d "${TMPDIR:-/tmp}/lumerin-matches.XXXXXX") || exit 1
LUMERIN_SANITIZER_MATCHES=$matches ctest "$@"
rc=$?
echo
if compgen -G "$matches/*" >/dev/null; then
  echo "Suppressions that matched (hits, suppression):"
  cat "$matches"/* | awk '{ hits[$2] += $1 } END { for (s in hits) printf "%10d %s\n", hits[s], s }' |
    sort -k2
else
  echo "No suppression matched."
fi
rm -rf "$matches"
exit $rc
