#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of
# seconds (default 20) on its seed corpus. New inputs that reach new code are
# written to a scratch corpus under the build folder, never into the
# repository; a finding leaves its input (crash-*, timeout-*) in the build
# folder and makes the script fail.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMO_FUZZ=ON -DLUMO_TESTS=OFF -DLUMO_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/targets/*_fuzz.cpp; do
    n=$(basename "$f" _fuzz.cpp)
    targets+=("$n")
  done
fi
ninja -C "$build" $(printf 'fuzz_%s ' "${targets[@]}")
status=0
for t in "${targets[@]}"; do
  scratch="$build/corpus/$t"
  mkdir -p "$scratch" "fuzz/corpus/$t"
  echo "== fuzz_$t for ${seconds}s =="
  if ! (cd "$build" && ASAN_OPTIONS=detect_leaks=1 "./fuzz/targets/fuzz_$t" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "corpus/$t" "../fuzz/corpus/$t" 2>"fuzz-$t.log"); then
    echo "fuzz_$t found a fault; see $build/fuzz-$t.log"; tail -40 "$build/fuzz-$t.log"; status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$build/fuzz-$t.log" | tail -2
  fi
done
exit $status
