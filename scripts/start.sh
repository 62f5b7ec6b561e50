#!/usr/bin/env bash
# Installs what is missing, builds and starts the program: the desktop program on
# the demo session when a display is present, otherwise the command-line demo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKIMBOLT_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/src/gui/skimbolt" --demo "$@"
fi
echo "No display found: running the terminal demo (skimbolt-cli --demo) instead of the desktop program." >&2
exec "$build/src/cli/skimbolt-cli" --demo "$@"
