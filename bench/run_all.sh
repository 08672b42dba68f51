#!/usr/bin/env bash
# Runs the reader's performance benchmarks and the peers they are measured
# against, all in one go on the same machine, and prints a table of ratios
# with the goal of each and whether it is met.
#
#   bench/run_all.sh [BUILD]
#
# BUILD is a build folder configured with LUMO_BENCH=ON (Release or
# RelWithDebInfo); its benchmark targets are built first. Everything the
# benchmarks start on (the text corpus, the libraries, the plain text for
# less) is made in a temporary folder and removed at the end.
#
# Environment: LUMO_PERF_RUNS (repetitions of each measure, default 5),
# LUMO_PERF_BIG_MB (the large document, default 200), LUMO_PERF_SMALL_MB
# (the second size of the walk, default 20), LUMO_PERF_CORPUS_MB (the LZ
# corpus, default 100), LUMO_PERF_VOLUMES / LUMO_PERF_DOCS (the many-volume
# library, default 200 x 1000).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
runs=${LUMO_PERF_RUNS:-5}
big_mb=${LUMO_PERF_BIG_MB:-200}
small_mb=${LUMO_PERF_SMALL_MB:-20}
volumes=${LUMO_PERF_VOLUMES:-200}
docs=${LUMO_PERF_DOCS:-1000}
for tool in tmux less jq; do
  command -v "$tool" > /dev/null || { echo "run_all.sh: $tool is needed (apt-get install $tool)" >&2; exit 1; }
done

ninja -C "$build" lz_decode_bench search_bench window_bench perf_make_library perf_pty_startup perf_tmux_walk lumo > /dev/null
perf=$build/bench/perf
lumo=$build/reader/lumo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
rows=$work/rows

# With one repetition Google Benchmark reports the run itself, with more only
# the aggregates: the jq filters below take the median or the single run.

# median of the numbers on standard input
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# row MEASURE LUMO PEER UNIT GOAL_OP GOAL
#   GOAL_OP ">=" or "<=" compares LUMO/PEER with GOAL; with PEER "-" LUMO itself.
row() { printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >> "$rows"; }

echo "== LZ decoding of 8 KiB chunks (${LUMO_PERF_CORPUS_MB:-100} MiB of manual pages)" >&2
"$perf/lz_decode_bench" --benchmark_filter='lz_decode/' --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true --benchmark_format=json > "$work/lz.json" 2> /dev/null
"$perf/lz_decode_bench" --benchmark_filter='lz_encode/' --benchmark_format=json > "$work/enc.json" 2> /dev/null
mbs() { jq -r --arg n "$1" '.benchmarks[] | select(.run_name == $n and (.aggregate_name == "median" or .run_type == "iteration")) | .bytes_per_second / 1e6' "$work/lz.json"; }
counter() { jq -r --arg n "$1" --arg c "$2" '.benchmarks[] | select(.run_name == $n or .name == $n) | .[$c]' "$3" | head -1; }
lz_lumo=$(mbs lz_decode/lumo)
row "LZ decode MB/s, lumo / zstd" "$lz_lumo" "$(mbs lz_decode/zstd)" "MB/s" ">=" 1.3
row "LZ decode MB/s, lumo / zlib" "$lz_lumo" "$(mbs lz_decode/zlib)" "MB/s" ">=" 3
row "LZ decode MB/s, lumo / byte loop" "$lz_lumo" "$(mbs lz_decode/byte_loop)" "MB/s" ">=" 1
row "LZ decode MB/s, lumo / memcpy" "$lz_lumo" "$(mbs lz_decode/memcpy)" "MB/s" "info" 0
hdx_bytes=$(counter lz_encode/hdx/iterations:1 packed_bytes "$work/enc.json")
greedy_bytes=$(counter lz_encode/greedy256/iterations:1 packed_bytes "$work/enc.json")
row "packed size, hdxbuild / greedy (chains of 256)" "$hdx_bytes" "$greedy_bytes" "bytes" "<=" 1.01
row "compression ratio, hdxbuild" "$(counter lz_encode/hdx/iterations:1 ratio "$work/enc.json")" - "x" "info" 0

echo "== libraries and texts" >&2
"$perf/perf_make_library" small "$work/small"
"$perf/perf_make_library" big "$work/big" "$big_mb"
"$perf/perf_make_library" big "$work/mid" "$small_mb"
"$perf/perf_make_library" many "$work/many" "$volumes" "$docs"
cat "$work/big/big.txt" "$work/mid/big.txt" "$work"/big/*.ddb_packed "$work"/mid/*.ddb_packed > /dev/null

echo "== start-up through a pseudo-terminal" >&2
startup() { "$perf/perf_pty_startup" --runs "$((runs * 6))" "$@" | awk '$1 == "total_ms" { print $2 }'; }
first() { "$perf/perf_pty_startup" --runs "$((runs * 2))" "$@" | awk '$1 == "first_screen_ms" { print $2 }'; }
quit_lumo=(--send '\ex' --expect 'Press Y' --send y)
row "start-up: first screen and quit, small library" \
  "$(startup --dir "$work/small" --expect LUMOPERF-TOP "${quit_lumo[@]}" -- "$lumo")" \
  "$(startup --dir "$work/small" --expect LUMOPERF-TOP --send q -- less small.txt)" "ms" "<=" 1.5
row "first screen, ${volumes} volumes x ${docs} documents (ms)" \
  "$(first --dir "$work/many" --expect LUMOPERF-TOP "${quit_lumo[@]}" -- "$lumo")" - "ms" "<=" 100

echo "== the walk in tmux at 80x25" >&2
# walk NAME DIR PROGRAM... : runs the walk $runs times, one line per measure
# with the median of the wall times and of the CPU times.
walk() {
  local name=$1 dir=$2 end=$3 home=$4 quit=$5
  shift 5
  # The single keys of a screen each take well under a millisecond: Home and
  # the second End are pressed ten times a walk, and each press is a sample.
  local steps=(--step "end:$end:1:LUMOPERF-END" --step "home:$home:1:LUMOPERF-TOP" --step "end2:$end:1:LUMOPERF-END")
  for _ in $(seq 9); do
    steps+=(--step "home:$home:1:LUMOPERF-TOP" --step "end2:$end:1:LUMOPERF-END")
  done
  steps+=(--step "pgup1000:PPage:1000")
  for _ in $(seq "$runs"); do
    "$perf/perf_tmux_walk" --dir "$dir" "${steps[@]}" $quit -- "$@"
  done > "$work/walk.$name"
  if grep -q ' missing$' "$work/walk.$name"; then
    echo "run_all.sh: a screen of the $name walk did not show what it should:" >&2
    grep ' missing$' "$work/walk.$name" >&2
  fi
}
# walked NAME MEASURE [MEASURE]: median wall time of the samples of those
# measures (column 2; peak_kb: its value)
walked() { awk -v m="$2" -v m2="${3:-}" '$1 == m || $1 == m2 { print $2 }' "$work/walk.$1" | median; }
for size in big mid; do
  walk "lumo-$size" "$work/$size" End Home "--quit M-x --quit y" "$lumo"
  walk "less-$size" "$work/$size" G g "--quit q" less big.txt
  walk "lessn-$size" "$work/$size" G g "--quit q" less -n big.txt
done
for size in big mid; do
  mb=$([ "$size" = big ] && echo "$big_mb" || echo "$small_mb")
  row "${mb} MB: first screen, lumo / less" "$(walked "lumo-$size" first_screen)" "$(walked "less-$size" first_screen)" "ms" "<=" 1.2
  row "${mb} MB: End / less G" "$(walked "lumo-$size" end)" "$(walked "less-$size" end)" "ms" "<=" 0.34
  row "${mb} MB: second End / less -n G" "$(walked "lumo-$size" end2)" "$(walked "lessn-$size" end end2)" "ms" "<=" 2
  row "${mb} MB: Home / less g" "$(walked "lumo-$size" home)" "$(walked "less-$size" home)" "ms" "<=" 1.5
  row "${mb} MB: 1000 PgUp from the end / less" "$(walked "lumo-$size" pgup1000)" "$(walked "less-$size" pgup1000)" "ms" "<=" 1
  row "${mb} MB: peak memory (VmHWM) / less" "$(walked "lumo-$size" peak_kb)" "$(walked "less-$size" peak_kb)" "kB" "<=" 4
done
row "first screen ${big_mb} MB / ${small_mb} MB document" "$(walked lumo-big first_screen)" "$(walked lumo-mid first_screen)" "ms" "<=" 1.2

echo "== the same walk in process, no terminal painted" >&2
"$perf/window_bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=json > "$work/window.json" 2> /dev/null
window_ms() { jq -r --arg n "$1" '.benchmarks[] | select(.run_name == $n and (.aggregate_name == "median" or .run_type == "iteration")) |
  .real_time * (if .time_unit == "us" then 0.001 elif .time_unit == "ns" then 0.000001 else 1 end)' "$work/window.json"; }
row "in process, 20 MB: End (ms)" "$(window_ms window/first_end_20MB)" - "ms" "info" 0
row "in process, 20 MB: Home then second End (ms)" "$(window_ms window/home_then_second_end_20MB)" - "ms" "info" 0
row "in process, 20 MB: Home (ms)" "$(window_ms window/home_20MB)" - "ms" "info" 0
row "in process, 20 MB: 1000 PgUp from the end (ms)" "$(window_ms window/pgup_1000_from_the_end_20MB)" - "ms" "info" 0

echo "== search" >&2
"$perf/search_bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=json > "$work/search.json" 2> /dev/null
search_median() { jq -r --arg n "$1" --arg f "$2" '.benchmarks[] | select(.run_name == $n and (.aggregate_name == "median" or .run_type == "iteration")) | .[$f]' "$work/search.json"; }
row "index search, 100000 entries (entries/s)" "$(search_median search/index_100000 items_per_second)" - "1/s" "info" 0
row "F7 in a 20 MB document, word on its last line (ms)" "$(search_median search/document_20MB real_time)" - "ms" "info" 0

echo
echo "lumo performance, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $(lscpu | awk -F: '/Model name/ { gsub(/^ +/, "", $2); print $2; exit }'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "LZ corpus: $(jq -r '[.benchmarks[] | select(.label != null)][0].label' "$work/lz.json")"
awk -F'\t' '
  BEGIN { printf "%-52s %12s %12s %6s %8s %-8s %s\n", "measure", "lumo", "peer", "unit", "ratio", "goal", "met" }
  {
    ratio = ($3 == "-") ? $2 : (($3 + 0) != 0 ? $2 / $3 : 0)
    if ($5 == "info") { goal = "-"; met = "" }
    else if (($2 + 0) <= 0 || ($3 != "-" && ($3 + 0) <= 0)) { goal = $5 " " $6; met = "NO (not measured)" }
    else {
      goal = $5 " " $6
      met = (($5 == ">=" && ratio >= $6) || ($5 == "<=" && ratio <= $6)) ? "yes" : "NO"
    }
    printf "%-52s %12.4g %12s %6s %8.3g %-8s %s\n", $1, $2, ($3 == "-") ? "-" : sprintf("%.4g", $3), $4, ratio, goal, met
  }' "$rows"
