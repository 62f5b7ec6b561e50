#!/usr/bin/env bash
# Opening a large session against building the XML tree of the same file, in
# one run side by side: generates a session of N sites (default 20,000, each
# with all its options, about 32 MB) with skimbolt-cli itself, then times
# `skimbolt-cli --session FILE --no-walk` (read, parse, add every site, quit)
# and `xmllint --noout FILE` (libxml2 builds and frees the whole tree),
# alternately, R times each (default 3), and prints both medians and their
# ratio. Builds skimbolt-cli when needed; the file stays in the build folder.
#   bench/session/run.sh [--sites N] [--runs R] [--cli PATH]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
sites=20000
runs=3
build="${SKIMBOLT_BUILD_DIR:-$root/build}"
cli="$build/src/cli/skimbolt-cli"
while (($#)); do
  case "$1" in
    --sites) sites="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --cli) cli="$2"; shift 2 ;;
    *) echo "usage: $0 [--sites N] [--runs R] [--cli PATH]" >&2; exit 2 ;;
  esac
done
"$here/../../scripts/deps.sh" bench
if [ ! -x "$cli" ]; then
  SKIMBOLT_BUILD_DIR="$build" SKIMBOLT_DEPS=program SKIMBOLT_TARGETS=skimbolt-cli "$root/scripts/build.sh"
fi

work="$build/session-bench"
mkdir -p "$work"
config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
file="$work/sessions-$sites.vorx"
if [ ! -s "$file" ]; then
  # Addresses of varied length, as a walk collects them.
  python3 - "$sites" >"$work/urls.txt" <<'PY'
import random, sys
random.seed(1)
for i in range(int(sys.argv[1])):
    print("http://www.site%d.example/%s/index.html?id=%d" % (i, "path" * random.randint(1, 8), i))
PY
  "$cli" --config "$config" --import "$work/urls.txt" --no-walk --save-session "$file" 2>/dev/null
fi
echo "file: $file ($(stat -c %s "$file") bytes, $(grep -c '<Site>' "$file") sites)"
uptime

# Wall time of one command, in seconds.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN {printf "%.3f\n", ns / 1e9}'
}
median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

cli_times=()
xml_times=()
for ((i = 1; i <= runs; i++)); do
  cli_times+=("$(seconds "$cli" --config "$config" --session "$file" --no-walk)")
  xml_times+=("$(seconds xmllint --noout "$file")")
  printf 'run %d: skimbolt-cli %.3f s, xmllint %.3f s\n' "$i" "${cli_times[-1]}" "${xml_times[-1]}"
done
cli_median=$(printf '%s\n' "${cli_times[@]}" | median)
xml_median=$(printf '%s\n' "${xml_times[@]}" | median)
printf 'median of %d: skimbolt-cli --session --no-walk %.3f s, xmllint --noout %.3f s, ratio %.2f\n' \
  "$runs" "$cli_median" "$xml_median" "$(awk -v a="$cli_median" -v b="$xml_median" 'BEGIN {print a / b}')"
uptime
