#!/usr/bin/env bash
# Installs what the build needs, builds, and starts lumo on the library that
# ships with it. Arguments are passed on to lumo.
#
# LUMO_BUILD_DIR names another build folder (default: build);
# LUMO_RUN_DRY=1 only lists the commands of that build, and starts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${LUMO_BUILD_DIR:-build}

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the programs and the shipped library: the tests, benchmarks and fuzz
# targets are for scripts/test.sh and would keep lumo waiting.
targets=(lumo checkhdx hdxbuild shipped_library)
if [ "${LUMO_RUN_DRY:-}" = 1 ]; then
  exec ninja -C "$build" -t commands "${targets[@]}"
fi
ninja -C "$build" "${targets[@]}"
cd "$build/library/lumo"
exec ../../reader/lumo "$@"
