#!/usr/bin/env bash
# Configures and builds into build/ (or $SKIMBOLT_BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKIMBOLT_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
werror=OFF
[ -n "${CI:-}" ] && werror=ON
launcher=()
if command -v ccache >/dev/null; then
  # Worktrees and build folders share one cache: paths are taken relative to the tree.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DSKIMBOLT_WERROR="$werror" "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
