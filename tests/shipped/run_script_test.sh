#!/usr/bin/env bash
# The run command builds what lumo needs and nothing else: in a fresh build
# folder, the commands of its build make lumo, checkhdx, hdxbuild and the
# shipped library, and no test, benchmark or fuzz target.
set -eu
source_dir=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT

plan=$(LUMO_BUILD_DIR="$build" LUMO_RUN_DRY=1 bash "$source_dir/scripts/run.sh")
for wanted in "reader/lumo" "verifier/checkhdx" "tools/hdxbuild/hdxbuild" "hdxbuild build"; do
  grep -qF "$wanted" <<<"$plan" || { echo "the run command does not build $wanted"; echo "$plan"; exit 1; }
done
if grep -E "(^|[ /])(tests|bench|fuzz)/" <<<"$plan"; then
  echo "the run command builds tests, benchmarks or fuzz targets (above)"
  exit 1
fi
echo "run command: $(wc -l <<<"$plan") build commands, none for tests"
