#!/usr/bin/env bash
# The manual page importer against the tools it stands beside, on this
# machine's own pages, with one table of ratios at the end:
#
#   bench/import/run.sh [BUILD]
#
#   import time     hdxbuild import man, against the formatter alone (man -l
#                   on every page, the same environment, the same number of
#                   pages at once, the output thrown away); goal: at most 1.5
#   first screen    lumo on the imported library, against less on one
#                   rendered page; goal: at most 1.5
#   F7 in the index the whole index searched for "grep" and for a word no
#                   entry holds; goal: under 50 ms
#
# BUILD is a build folder (default build); its targets are built first.
# LUMO_IMPORT_JOBS sets the pages rendered at once (default: the cores),
# LUMO_PERF_RUNS the repetitions of the screen measures (default 5).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
jobs=${LUMO_IMPORT_JOBS:-$(nproc)}
runs=${LUMO_PERF_RUNS:-5}
for tool in man less jq xargs; do
  command -v "$tool" > /dev/null || { echo "run.sh: $tool is needed" >&2; exit 1; }
done
ninja -C "$build" hdxbuild lumo perf_pty_startup man_index_search_bench > /dev/null
hdxbuild=$build/tools/hdxbuild/hdxbuild
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

seconds() { date +%s.%N; }

echo "== formatter alone: man -l on every page, $jobs at once" >&2
"$hdxbuild" import man --list > "$work/pages"
pages=$(wc -l < "$work/pages")
t0=$(seconds)
tr '\n' '\0' < "$work/pages" |
  xargs -0 -P "$jobs" -n 1 env MANWIDTH=78 MAN_KEEP_FORMATTING=1 GROFF_NO_SGR=1 LC_ALL=C.UTF-8 \
    MANOPT= MANROFFOPT= man -l > /dev/null 2>&1 || true
t1=$(seconds)
echo "== hdxbuild import man -j $jobs ($pages pages)" >&2
"$hdxbuild" import man -j "$jobs" -o "$work/man" > "$work/import.out" 2> "$work/import.err"
t2=$(seconds)
formatter=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
import=$(awk -v a="$t1" -v b="$t2" 'BEGIN { print b - a }')
cat "$work/import.out" >&2

echo "== first screen: lumo man against less on grep(1)" >&2
MANWIDTH=78 LC_ALL=C.UTF-8 man grep > "$work/grep.txt" 2> /dev/null
first() { "$build/bench/perf/perf_pty_startup" --runs "$((runs * 2))" "$@" | awk '$1 == "first_screen_ms" { print $2 }'; }
lumo_first=$(first --dir "$work/man" --expect "All sections" --send '\ex' --expect 'Press Y' --send y -- \
  "$build/reader/lumo" man)
less_first=$(first --dir "$work" --expect "GREP(1)" --send q -- less grep.txt)

echo "== F7 in the whole index" >&2
LUMO_MAN_LIBRARY="$work/man" "$build/bench/import/man_index_search_bench" --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true --benchmark_format=json > "$work/search.json" 2> /dev/null
ms() { jq -r --arg n "$1" '.benchmarks[] | select(.run_name == $n and .aggregate_name == "median") | .real_time' "$work/search.json"; }

printf '\n%-44s %10s %10s %7s %8s %s\n' measure lumo peer ratio goal met
line() {  # MEASURE LUMO PEER GOAL (ratio <= goal; PEER "-": LUMO itself <= goal)
  local ratio met
  if [ "$3" = "-" ]; then ratio=$2; else ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { print a / b }'); fi
  met=$(awk -v r="$ratio" -v g="$4" 'BEGIN { print (r <= g) ? 1 : 0 }')
  printf '%-44s %10.2f %10s %7.2f %8s %s\n' "$1" "$2" "$3" "$ratio" "<= $4" "$([ "$met" = 1 ] && echo yes || echo no)"
}
line "import s, hdxbuild / formatter alone" "$import" "$(printf '%.2f' "$formatter")" 1.5
line "first screen ms, lumo man / less one page" "$lumo_first" "$less_first" 1.5
line "F7 grep in the whole index (ms)" "$(ms man_index/grep)" - 50
line "F7 without a hit in the whole index (ms)" "$(ms man_index/no_hit)" - 50
