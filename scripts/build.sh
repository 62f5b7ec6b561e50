#!/usr/bin/env bash
# Configures and builds into build/ (or $SKIMBOLT_BUILD_DIR). Extra arguments go
# to cmake. SKIMBOLT_TARGETS names the targets to build (default: all of them);
# SKIMBOLT_DEPS the packages to make sure of first (see scripts/deps.sh; default
# all).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKIMBOLT_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh" "${SKIMBOLT_DEPS:-all}"
werror=OFF
[ -n "${CI:-}" ] && werror=ON
launcher=()
if command -v ccache >/dev/null; then
  # The cache's settings travel with the compiler command, so that a later
  # "cmake --build" or "ninja" in this folder keeps them:
  # - worktrees, clones and build folders share one cache: paths are taken
  #   relative to the tree, and the compiler's working folder (written into
  #   the debug information) is left out of the hash;
  # - precompiled headers: the cache cannot see through them, so the defines
  #   and time macros they hold and their fresh modification times are not
  #   checked (without this, every file built with one is uncacheable).
  settings="CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root};CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}"
  settings+=";CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;$settings;ccache")
fi
cmake -S "$root" -B "$build" -G Ninja -DSKIMBOLT_WERROR="$werror" "${launcher[@]}" "$@" >/dev/null
targets=()
for target in ${SKIMBOLT_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
