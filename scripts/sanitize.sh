#!/usr/bin/env bash
# Builds and runs the test suite under AddressSanitizer (with UndefinedBehaviorSanitizer)
# and ThreadSanitizer, each in its own build folder.
#   scripts/sanitize.sh            both
#   scripts/sanitize.sh address    one of them (address or thread)
#   extra arguments after the kind go to ctest (e.g. -R crawl)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kinds=("${1:-address}")
[ $# -eq 0 ] && kinds=(address thread)
[ $# -gt 0 ] && shift
status=0
for kind in "${kinds[@]}"; do
  build="$root/build-$kind"
  SKIMBOLT_BUILD_DIR="$build" "$root/scripts/build.sh" -DSKIMBOLT_SANITIZE="$kind" -DSKIMBOLT_BUILD_BENCH=OFF
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
  export QT_QPA_PLATFORM=offscreen
  (cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 900 "$@") || status=1
done
exit $status
