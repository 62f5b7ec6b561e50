#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan on) in
# build-fuzz/ and runs each for the given number of seconds (default 60), one
# after the other, on one core. Each target starts from its seed corpus in
# fuzz/corpus/<target>/ (read only) and keeps what it finds in
# build-fuzz/corpus/<target>/; a crash input is written to
# build-fuzz/crashes/<target>/ and fails the script: copy it to
# fuzz/corpus/<target>/ as a regression case once fixed.
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKIMBOLT_FUZZ_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# A build folder configured already (the CI's sanitizer build) is kept as it is.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DSKIMBOLT_BUILD_FUZZ=ON \
    -DSKIMBOLT_BUILD_TESTS=OFF -DSKIMBOLT_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
cmake --build "$build" -j"${SKIMBOLT_FUZZ_JOBS:-$(nproc)}" --target "${targets[@]}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  crashes="$build/crashes/$target"
  mkdir -p "$corpus" "$crashes"
  seeds=()
  [ -d "$root/fuzz/corpus/$target" ] && seeds=("$root/fuzz/corpus/$target")
  echo "== $target: ${seconds}s"
  # Every seed (the regression cases among them) is run first, then new inputs.
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" "${seeds[@]}" 2>"$build/$target.log"; then
    echo "$target: FINDING (see $build/$target.log and $crashes/)"
    status=1
  fi
  grep -E "^stat::number_of_executed_units|^Done" "$build/$target.log" || true
done
exit $status
