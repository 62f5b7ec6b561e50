#!/usr/bin/env bash
# Peer benchmark in one command: installs what is missing (nginx, wget2,
# httrack), builds skimbolt-cli when needed, then generates the web, serves it
# on 127.0.1.1-N and walks it with each tool in turn (see peer_bench.py).
#   bench/peer/run.sh [--sites N] [--pages M] [--runs R] [--tools skimbolt,wget2,httrack] [--set KEY=VALUE]...
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
"$here/../../scripts/deps.sh" bench
build="${SKIMBOLT_BUILD_DIR:-$root/build}"
cli="$build/src/cli/skimbolt-cli"
if [ ! -x "$cli" ]; then
  SKIMBOLT_BUILD_DIR="$build" "$root/scripts/build.sh"
fi
# The generated web (about 700 MB at the default size) is kept for the next run.
exec python3 "$here/peer_bench.py" --cli "$cli" --keep "$build/peer-web" "$@"
