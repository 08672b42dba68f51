#!/usr/bin/env bash
# The library search against its goals: on a generated library of the
# installed manual pages' text, and on the imported manual-page library when
# LUMO_MAN_LIBRARY names its folder (made by `hdxbuild import man`).
#
#   bench/fulltext/run_fulltext.sh [BUILD]
#
# BUILD is a build folder (Release for the figures); fulltext_bench and
# hdxbuild are built first. Environment: LUMO_FULLTEXT_MB (the generated
# library's text, default 100), LUMO_PERF_RUNS (repetitions, default 5),
# LUMO_MAN_LIBRARY (a folder holding an imported library's .cfg).
# Goals: the scan at most 500 ms, the index at most 30 ms with the same first
# ten hits, the scan's peak memory at most 64 MiB.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
mb=${LUMO_FULLTEXT_MB:-100}
ninja -C "$build" fulltext_bench hdxbuild > /dev/null
bench=$build/bench/fulltext/fulltext_bench
hdxbuild=$build/tools/hdxbuild/hdxbuild
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
queries=(printf "open file" '"standard output"' "file descriptor" signal the zzzzqqq)

index() {  # CONFIG INDEX: writes the index, says how long it took and its size
  /usr/bin/time -f "index written in %e s (peak %M KiB)" "$hdxbuild" index "$1" -o "$2"
  echo "index size: $(( $(stat -c %s "$2") >> 20 )) MiB"
}

echo "## generated library, $mb MB of text"
"$bench" make "$work/gen" "$mb"
index "$work/gen/lumo.cfg" "$work/gen/lumo.fts"
"$bench" run "$work/gen/lumo.cfg" "${queries[@]}"

if [ -n "${LUMO_MAN_LIBRARY:-}" ]; then
  cfg=$(find "$LUMO_MAN_LIBRARY" -maxdepth 1 -name '*.cfg' | head -n 1)
  [ -n "$cfg" ] || { echo "run_fulltext.sh: no .cfg in $LUMO_MAN_LIBRARY" >&2; exit 1; }
  echo "## imported manual-page library: $cfg ($(du -sh "$LUMO_MAN_LIBRARY" | cut -f1))"
  index "$cfg" "$work/man.fts"
  "$bench" run "$cfg" --index "$work/man.fts" "${queries[@]}"
else
  echo "## imported manual-page library: skipped (set LUMO_MAN_LIBRARY to the folder of 'hdxbuild import man')"
fi
