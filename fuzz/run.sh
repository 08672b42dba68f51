#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of
# seconds (default 20) on its seed corpus, as many at a time as there are
# processors (LUMO_JOBS, if set, limits the build's jobs). Nothing is
# written into the repository: the build, the scratch corpora (new inputs
# that reach new code) and the logs go to the build
# folder (LUMO_FUZZ_BUILD, default build-fuzz beside the repository); a
# finding leaves its input (crash-*, timeout-*, leak-*) there and makes the
# script fail. Corpus folders are given as absolute paths: the targets work
# in a private folder of their own (the reader opens files by relative names).
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
seconds=${1:-20}
shift || true
build=${LUMO_FUZZ_BUILD:-$(dirname "$repo")/build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMO_FUZZ=ON -DLUMO_TESTS=OFF -DLUMO_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/targets/*_fuzz.cpp; do
    targets+=("$(basename "$f" _fuzz.cpp)")
  done
fi
ninja -C "$build" -j "${LUMO_JOBS:-$(nproc)}" $(printf 'fuzz_%s ' "${targets[@]}")

run_one() {
  local t=$1 dir="$build/run/$1"
  mkdir -p "$dir/corpus"
  (cd "$dir" && ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/targets/fuzz_$t" -max_total_time="$seconds" \
     -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/" \
     "$dir/corpus" "$repo/fuzz/corpus/$t" >"$dir/log" 2>&1)
}

jobs=${LUMO_JOBS:-$(nproc 2>/dev/null || echo 2)}
status=0
pending=("${targets[@]}")
while [ ${#pending[@]} -gt 0 ]; do
  batch=("${pending[@]:0:$jobs}")
  pending=("${pending[@]:$jobs}")
  pids=()
  for t in "${batch[@]}"; do
    run_one "$t" & pids+=($!)
  done
  for i in "${!batch[@]}"; do
    t=${batch[$i]}
    if wait "${pids[$i]}"; then
      echo "fuzz_$t: $(grep -E '^stat::number_of_executed_units' "$build/run/$t/log" | awk '{print $2}') runs," \
           "$(grep -oE 'cov: [0-9]+' "$build/run/$t/log" | tail -1)"
    else
      echo "fuzz_$t found a fault; see $build/run/$t/log"
      tail -40 "$build/run/$t/log"
      status=1
    fi
  done
done
exit $status
