#!/usr/bin/env bash
# Installs what the build needs, builds lumo, checkhdx and hdxbuild twice
# (a normal build and an address+undefined sanitizer build) and runs every
# test of both through ctest; between the two, each fuzz target runs briefly
# so that a regression on hostile input shows.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

build_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  ninja -C "$dir"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

echo "== normal build =="
build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== fuzz targets, a short run of each (clang, libFuzzer) =="
LUMO_FUZZ_BUILD="$(pwd)/build-fuzz" bash fuzz/run.sh 10
echo "== sanitizer build (address, undefined) =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMO_SANITIZE=ON -DLUMO_BENCH=OFF
