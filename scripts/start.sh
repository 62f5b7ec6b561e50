#!/usr/bin/env bash
# Installs what is missing, builds and starts the program. Until the desktop
# program exists, it runs the command-line demo: a walk of the bundled demo web.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKIMBOLT_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
exec "$build/src/cli/skimbolt-cli" --demo "$@"
