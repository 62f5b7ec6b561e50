#!/usr/bin/env bash
# The desktop program's views at scale, in one command: builds
# bench_views_scale when it is missing and runs it under a virtual X display
# (xvfb-run; offscreen when xvfb-run is missing or SKIMBOLT_OFFSCREEN=1).
# The window holds a session of 20,000 sites and 100,000 identifiers and walks
# 25 loopback sites while a scripted user scrolls and switches the views; it
# prints the main thread's longest stall, the 99th percentile and the
# resident memory. Exits 1 when a stall reaches 50 ms.
#
# Usage: bench/views/run.sh [BUILD_DIR] [--sites N] [--identifiers M] [--pages P] [--rounds R]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${SKIMBOLT_BUILD_DIR:-$root/build}"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then build="$1"; shift; fi
program="$build/bench/bench_views_scale"
if [ ! -x "$program" ]; then
  SKIMBOLT_BUILD_DIR="$build" SKIMBOLT_DEPS="${SKIMBOLT_DEPS:-all}" SKIMBOLT_TARGETS=bench_views_scale \
    "$root/scripts/build.sh"
fi
if [ "${SKIMBOLT_OFFSCREEN:-}" != 1 ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -n "$((200 + $$ % 700))" -s "-screen 0 1280x900x24" "$program" "$@"
fi
exec env QT_QPA_PLATFORM=offscreen "$program" "$@"
