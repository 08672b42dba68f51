#!/usr/bin/env bash
# Installs what the build needs, builds, and starts lumo on the library that
# ships with it. Arguments are passed on to lumo.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the programs and the shipped library: the tests, benchmarks and fuzz
# targets are for scripts/test.sh and would keep lumo waiting.
ninja -C build lumo checkhdx hdxbuild shipped_library
cd build/library/lumo
exec ../../reader/lumo "$@"
