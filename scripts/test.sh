#!/usr/bin/env bash
# Installs what the build needs, builds lumo, checkhdx and hdxbuild twice
# (a normal build and an address+undefined sanitizer build) and runs every
# test of both through ctest; between the two, each fuzz target runs briefly
# so that a regression on hostile input shows. Every step runs even when one
# before it failed; at the end one summary per build says how it went, and
# the exit status is 0 only when every step passed.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh || exit 1
# LUMO_JOBS limits the parallel jobs of the builds, the tests and the fuzz run
# (on a shared machine, say); all the processors by default.
jobs=${LUMO_JOBS:-$(nproc)}
export LUMO_JOBS=$jobs
summaries=()
status=0

# build_and_test LABEL DIR CMAKE_ARGS...
build_and_test() {
  local label=$1 dir=$2
  shift 2
  echo "== $label =="
  if ! cmake -S . -B "$dir" -G Ninja "$@" >/dev/null || ! ninja -C "$dir" -j "$jobs"; then
    summaries+=("$label: the build failed")
    status=1
    return
  fi
  # The tests that drive lumo in a tmux pane wait on the screen with
  # deadlines: they run after the others, among themselves only, so that the
  # heavy tests cannot load the machine past a deadline.
  run_ctest "$label" "$dir" ctest.log -LE tmux
  run_ctest "$label, in tmux" "$dir" ctest-tmux.log -L tmux
}

# run_ctest LABEL DIR LOG CTEST_ARGS...
run_ctest() {
  local label=$1 dir=$2 log=$2/$3
  shift 3
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600 "$@") 2>&1 | tee "$log"
  local result=${PIPESTATUS[0]}
  local line
  line=$(grep -E '^[0-9]+% tests passed' "$log" | tail -1)
  summaries+=("$label: ${line:-ctest gave no summary}")
  # ctest lists the failed tests after its summary, one a line.
  while IFS= read -r failed; do summaries+=("    $failed"); done < <(sed -n '/^The following tests FAILED:/,$p' "$log" | tail -n +2 | grep -E '^\s+[0-9]+ - ')
  [ "$result" = 0 ] || status=1
}

build_and_test "normal build" build -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== fuzz targets, a short run of each (clang, libFuzzer) =="
mkdir -p build
if LUMO_FUZZ_BUILD="$(pwd)/build-fuzz" bash fuzz/run.sh 10 2>&1 | tee build/fuzz.log; then
  summaries+=("fuzz targets: $(grep -c ' runs,' build/fuzz.log) ran without a finding")
else
  summaries+=("fuzz targets: a finding or a failed build (build/fuzz.log)")
  while IFS= read -r found; do summaries+=("    $found"); done < <(grep 'found a fault' build/fuzz.log)
  status=1
fi

ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test "sanitizer build (address, undefined)" build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMO_SANITIZE=ON \
  -DLUMO_BENCH=OFF

echo
echo "== summary =="
printf '%s\n' "${summaries[@]}"
exit $status
