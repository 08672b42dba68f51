#!/usr/bin/env bash
# Alt-F7 through the reader (in process, on the scripted PC) on the manual
# page library of this machine, without the index and with the one
# `hdxbuild index` writes: the time to the results, whether both give the
# same first ten hits, and the peak memory of the searches without the index.
#
#   bench/fulltext/run_library_search.sh [BUILD]
#
# BUILD is a build folder (Release for the figures); library_search_bench
# and hdxbuild are built first. LUMO_MAN_LIBRARY names a folder already
# written by `hdxbuild import man` (read, never written: its files are
# linked into a temporary folder); without it the pages are imported here
# first, which takes a few minutes. LUMO_PERF_RUNS sets the repetitions
# (default 5). Goals: without the index at most 500 ms, with it at most
# 30 ms and the same first ten hits, at most 64 MiB while searching.
# The last line, "worst scan_ms N index_ms N peak_mib N same yes|NO", is
# for bench/run_all.sh.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
ninja -C "$build" library_search_bench hdxbuild > /dev/null
hdxbuild=$build/tools/hdxbuild/hdxbuild
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
queries=(printf "open file" '"standard output"' "file descriptor" signal the zzzzqqq)

mkdir "$work/man"
if [ -n "${LUMO_MAN_LIBRARY:-}" ]; then
  [ -f "$LUMO_MAN_LIBRARY/man.cfg" ] || { echo "run_library_search.sh: no man.cfg in $LUMO_MAN_LIBRARY" >&2; exit 1; }
  for f in "$LUMO_MAN_LIBRARY"/*; do
    case $f in *.fts) ;; *) ln -s "$(realpath "$f")" "$work/man/" ;; esac
  done
else
  echo "== hdxbuild import man" >&2
  "$hdxbuild" import man -j "$(nproc)" -o "$work/man" > "$work/import.out" 2> "$work/import.err" ||
    { tail -5 "$work/import.err" >&2; exit 1; }
fi
echo "== hdxbuild index, then Alt-F7 on $(du -shL "$work/man" | cut -f1) of library files" >&2
"$hdxbuild" index "$work/man/man.cfg" >&2
XDG_STATE_HOME=$work/state "$build/bench/fulltext/library_search_bench" "$work/man" "${queries[@]}"
