#!/usr/bin/env bash
# Configures and builds into build/ (or $SKIMBOLT_BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKIMBOLT_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S "$root" -B "$build" -G Ninja -DSKIMBOLT_WERROR="$werror" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
