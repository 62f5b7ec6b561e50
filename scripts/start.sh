#!/usr/bin/env bash
# Installs what is missing, builds the two programs (nothing else: the tests
# and benchmarks are scripts/test.sh's) and starts one: the desktop program on
# the demo session when a display is present, otherwise the command-line demo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKIMBOLT_BUILD_DIR:-$root/build}"
echo "Building skimbolt and skimbolt-cli into $build (the first build takes a few minutes)." >&2
SKIMBOLT_DEPS=program SKIMBOLT_TARGETS="skimbolt skimbolt-cli" "$root/scripts/build.sh"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/src/gui/skimbolt" --demo "$@"
fi
echo "No display found: running the terminal demo (skimbolt-cli --demo) instead of the desktop program." >&2
exec "$build/src/cli/skimbolt-cli" --demo "$@"
