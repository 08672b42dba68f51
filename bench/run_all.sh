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
# LUMO_PERF_BIG_MB (the large document, also searched by F7, default 200),
# LUMO_PERF_SMALL_MB (the second size of the walk, default 20),
# LUMO_PERF_CORPUS_MB (the LZ corpus, default 100), LUMO_PERF_VOLUMES /
# LUMO_PERF_DOCS (the many-volume library, default 200 x 1000; the second one
# has ten times the volumes, a tenth of the documents each),
# LUMO_PERF_RENDERED_PAGES (manual pages rendered with man for the packed
# size, default 2000), LUMO_PERF_INDEX_ENTRIES (the index F7 searches,
# default 1000000), LUMO_PERF_HUGE_MB (the document of the first End,
# default 1024), LUMO_PERF_BUILD_MB / LUMO_PERF_BUILD_BIG_MB (the sources
# hdxbuild builds on all cores and on two, default 100 and 1024).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
runs=${LUMO_PERF_RUNS:-5}
big_mb=${LUMO_PERF_BIG_MB:-200}
small_mb=${LUMO_PERF_SMALL_MB:-20}
volumes=${LUMO_PERF_VOLUMES:-200}
docs=${LUMO_PERF_DOCS:-1000}
for tool in tmux less jq lz4 zstd bc man col grep /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "run_all.sh: $tool is needed (apt-get install $tool)" >&2; exit 1; }
done

ninja -C "$build" lz_decode_bench search_bench window_bench end_bench perf_make_library perf_pty_startup perf_tmux_walk lumo hdxbuild \
  > /dev/null
perf=$build/bench/perf
lumo=$build/reader/lumo
hdxbuild=$build/tools/hdxbuild/hdxbuild
corpus_mb=${LUMO_PERF_CORPUS_MB:-100}
rendered_pages=${LUMO_PERF_RENDERED_PAGES:-2000}
index_entries=${LUMO_PERF_INDEX_ENTRIES:-1000000}
huge_mb=${LUMO_PERF_HUGE_MB:-1024}
build_mb=${LUMO_PERF_BUILD_MB:-100}
build_big_mb=${LUMO_PERF_BUILD_BIG_MB:-1024}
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

# seconds CMD...: the wall time of one run, in seconds
seconds() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" > /dev/null
  t1=$(date +%s%N)
  echo "scale=6; ($t1 - $t0) / 1000000000" | bc
}
# median_seconds N CMD...: the median of N runs
median_seconds() {
  local n=$1
  shift
  for _ in $(seq "$n"); do seconds "$@"; done | median
}
# peer_speed TOOL ARGS...: compression and decompression MB/s of a
# command-line benchmark (lz4 -b, zstd -b) on 8 KiB blocks: its last report
peer_speed() { "$@" 2>&1 | tr '\r' '\n' | grep 'MB/s' | tail -1 | grep -o '[0-9.]* MB/s' | awk '{ print $1 }' | tr '\n' ' '; }

echo "== LZ decoding of 8 KiB chunks (${corpus_mb} MiB of manual pages)" >&2
# The corpus as a file, so that the command-line peers read the same bytes.
"$perf/perf_make_library" corpus "$work/corpus.txt" "$corpus_mb"
export LUMO_PERF_CORPUS=$work/corpus.txt
"$perf/lz_decode_bench" --benchmark_filter='lz_decode/' --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true --benchmark_format=json > "$work/lz.json" 2> /dev/null
"$perf/lz_decode_bench" --benchmark_filter='lz_encode/' --benchmark_format=json > "$work/enc.json" 2> /dev/null
mbs() { jq -r --arg n "$1" '.benchmarks[] | select(.run_name == $n and (.aggregate_name == "median" or .run_type == "iteration")) | .bytes_per_second / 1e6' "$work/lz.json"; }
counter() { jq -r --arg n "$1" --arg c "$2" '.benchmarks[] | select(.run_name == $n or .name == $n) | .[$c]' "$3" | head -1; }
read -r lz4_compress lz4_decode <<< "$(peer_speed lz4 -b9 -B8192 -i3 "$work/corpus.txt")"
read -r zstd_compress _ <<< "$(peer_speed zstd -b3 -B8192 -i3 "$work/corpus.txt")"
lz_lumo=$(mbs lz_decode/lumo)
row "LZ decode MB/s, lumo / lz4 -9 (lz4 -b, 8 KiB blocks)" "$lz_lumo" "$lz4_decode" "MB/s" ">=" 0.8
# The same chunks laid end to end in one buffer, as a volume file and lz4 -b
# hold them; the row above gives each chunk a heap block of its own.
row "LZ decode MB/s, chunks in one buffer, lumo / lz4 -9" "$(mbs lz_decode/lumo_in_order)" "$lz4_decode" "MB/s" "info" 0
row "LZ decode MB/s, lumo / zstd" "$lz_lumo" "$(mbs lz_decode/zstd)" "MB/s" ">=" 1.3
row "LZ decode MB/s, lumo / zlib" "$lz_lumo" "$(mbs lz_decode/zlib)" "MB/s" ">=" 3
row "LZ decode MB/s, lumo / byte loop" "$lz_lumo" "$(mbs lz_decode/byte_loop)" "MB/s" ">=" 1
row "LZ decode MB/s, lumo / memcpy" "$lz_lumo" "$(mbs lz_decode/memcpy)" "MB/s" "info" 0
hdx_bytes=$(counter lz_encode/hdx/iterations:1 packed_bytes "$work/enc.json")
row "packed size, hdxbuild / greedy (chains of 256)" "$hdx_bytes" "$(counter lz_encode/greedy256/iterations:1 packed_bytes "$work/enc.json")" "bytes" "<=" 1.01
row "packed size, hdxbuild / hash chains of 64 (before)" "$hdx_bytes" "$(counter lz_encode/chains64/iterations:1 packed_bytes "$work/enc.json")" "bytes" "<=" 1
row "compression ratio, hdxbuild" "$(counter lz_encode/hdx/iterations:1 ratio "$work/enc.json")" - "x" "info" 0
enc_mbs() { jq -r --arg n "$1" '.benchmarks[] | select(.run_name == $n or .name == $n) | .bytes_per_second / 1e6' "$work/enc.json" | head -1; }
row "LZ encode MB/s on one core, hdxbuild / before" "$(enc_mbs lz_encode/hdx/iterations:1)" "$(enc_mbs lz_encode/chains64/iterations:1)" "MB/s" "info" 0
row "LZ encode MB/s on one core, hdxbuild / lz4 -9" "$(enc_mbs lz_encode/hdx/iterations:1)" "$lz4_compress" "MB/s" "info" 0
row "LZ encode MB/s on one core, hdxbuild / zstd -3" "$(enc_mbs lz_encode/hdx/iterations:1)" "$zstd_compress" "MB/s" "info" 0

echo "== packed size on manual pages rendered with man (${rendered_pages} pages)" >&2
mkdir -p "$work/rendered"
find /usr/share/man/man1 /usr/share/man/man8 -name '*.gz' | sort | awk -v n="$rendered_pages" 'NR <= n' |
  xargs -P 8 -n 50 sh -c 'for f; do MANWIDTH=80 man -l -Tutf8 "$f" 2> /dev/null | col -b > "$0/$(basename "$f").txt"; done' "$work/rendered"
find "$work/rendered" -name '*.txt' | sort | xargs cat > "$work/rendered.txt"
rendered_mb=$(( $(stat -c %s "$work/rendered.txt") >> 20 ))
if [ "$rendered_mb" -ge 1 ]; then
  LUMO_PERF_CORPUS=$work/rendered.txt LUMO_PERF_CORPUS_MB=$rendered_mb "$perf/lz_decode_bench" \
    --benchmark_filter='lz_encode/(hdx|chains64)' --benchmark_format=json > "$work/rendered.json" 2> /dev/null
  row "rendered pages (${rendered_mb} MiB): packed size, hdxbuild / before" \
    "$(counter lz_encode/hdx/iterations:1 packed_bytes "$work/rendered.json")" \
    "$(counter lz_encode/chains64/iterations:1 packed_bytes "$work/rendered.json")" "bytes" "<=" 1
fi

echo "== hdxbuild build and extract (${build_mb} MB of sources in one volume)" >&2
# measure_build NAME SOURCES [taskset CPUS]: builds into NAME.out, leaves
# "user system wall peak_kB" in NAME.time
measure_build() {
  local name=$1 src=$2
  shift 2
  /usr/bin/time -f '%U %S %e %M' -o "$work/$name.time" "$@" "$hdxbuild" build "$src" -o "$work/$name.out" > /dev/null
}
"$perf/perf_make_library" source "$work/src" "$build_mb" 1
text_bytes=$(find "$work/src" -name '*.hdx' -printf '%s\n' | awk '{ s += $1 } END { print s }')
measure_build build "$work/src"
read -r user sys wall peak < "$work/build.time"
row "hdxbuild build: MB/s of text a core (CPU time)" "$(echo "$text_bytes / ($user + $sys) / 1000000" | bc -l)" - "MB/s" ">=" 50
row "hdxbuild build: MB/s of text, wall, all cores" "$(echo "$text_bytes / $wall / 1000000" | bc -l)" - "MB/s" "info" 0
row "hdxbuild build: peak memory / the volume's text" "$((peak * 1024))" "$text_bytes" "bytes" "<=" 2
rm -rf "$work/extracted"
extract_s=$(seconds "$hdxbuild" extract "$work/build.out/lumo.cfg" -o "$work/extracted")
row "hdxbuild extract: MB/s of text" "$(echo "$text_bytes / $extract_s / 1000000" | bc -l)" - "MB/s" ">=" 200
rm -rf "$work/src" "$work/build.out" "$work/extracted"

echo "== hdxbuild build of ${build_big_mb} MB of sources on two cores" >&2
"$perf/perf_make_library" source "$work/src" "$build_big_mb" 1
big_text=$(find "$work/src" -name '*.hdx' -printf '%s\n' | awk '{ s += $1 } END { print s }')
measure_build build_big "$work/src" taskset -c 0,1
read -r user sys wall peak < "$work/build_big.time"
row "${build_big_mb} MB source on 2 cores: peak memory (MB)" "$((peak / 1024))" - "MB" "<=" 24576
row "${build_big_mb} MB source on 2 cores: wall time (s)" "$wall" - "s" "info" 0
row "${build_big_mb} MB source: peak memory / the volume's text" "$((peak * 1024))" "$big_text" "bytes" "<=" 2
rm -rf "$work/src" "$work/build_big.out"

echo "== libraries and texts" >&2
"$perf/perf_make_library" small "$work/small"
"$perf/perf_make_library" big "$work/big" "$big_mb"
"$perf/perf_make_library" big "$work/mid" "$small_mb"
"$perf/perf_make_library" many "$work/many" "$volumes" "$docs"
"$perf/perf_make_library" many "$work/many10" "$((volumes * 10))" "$((docs / 10))"
"$perf/perf_make_library" big "$work/huge" "$huge_mb"
cat "$work/big/big.txt" "$work/mid/big.txt" "$work"/big/*.ddb_packed "$work"/mid/*.ddb_packed > /dev/null

echo "== start-up through a pseudo-terminal" >&2
startup() { "$perf/perf_pty_startup" --runs "$((runs * 6))" "$@" | awk '$1 == "total_ms" { print $2 }'; }
first() { "$perf/perf_pty_startup" --runs "$((runs * 2))" "$@" | awk '$1 == "first_screen_ms" { print $2 }'; }
quit_lumo=(--send '\ex' --expect 'Press Y' --send y)
row "start-up: first screen and quit, small library" \
  "$(startup --dir "$work/small" --expect LUMOPERF-TOP "${quit_lumo[@]}" -- "$lumo")" \
  "$(startup --dir "$work/small" --expect LUMOPERF-TOP --send q -- less small.txt)" "ms" "<=" 1.5
less_first=$(first --dir "$work/small" --expect LUMOPERF-TOP --send q -- less small.txt)
many_first=$(first --dir "$work/many" --expect LUMOPERF-TOP "${quit_lumo[@]}" -- "$lumo")
many10_first=$("$perf/perf_pty_startup" --runs 3 --dir "$work/many10" --expect LUMOPERF-TOP "${quit_lumo[@]}" -- "$lumo" |
  awk '$1 == "first_screen_ms" { print $2 }')
row "first screen, ${volumes} volumes x ${docs} documents (ms)" "$many_first" - "ms" "<=" 100
row "first screen, ${volumes} x ${docs} / less on one file" "$many_first" "$less_first" "ms" "<=" 2
row "first screen, $((volumes * 10)) x $((docs / 10)) / less on one file" "$many10_first" "$less_first" "ms" "<=" 2
row "first screen, $((volumes * 10)) / ${volumes} volumes (linear: 10)" "$many10_first" "$many_first" "ms" "<=" 10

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

echo "== the first End in a ${huge_mb} MB document" >&2
for _ in $(seq 2); do
  "$perf/perf_tmux_walk" --dir "$work/huge" --step "end:End:1:LUMOPERF-END" --quit M-x --quit y -- "$lumo"
done > "$work/walk.lumo-huge"
"$perf/perf_tmux_walk" --dir "$work/huge" --step "end:G:1:LUMOPERF-END" --step "end2:G:1:LUMOPERF-END" --quit q \
  -- less -n big.txt > "$work/walk.lessn-huge"
row "${huge_mb} MB: first End (ms) / less -n G" "$(walked lumo-huge end)" "$(walked lessn-huge end end2)" "ms" "info" 0
row "${huge_mb} MB: first End (ms)" "$(walked lumo-huge end)" - "ms" "<=" 10
# The same End in process: the text scanned for its end on all cores, and walked as before.
LUMO_END_DIR="$work/huge" "$build/bench/text/end_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json > "$work/end.json" 2> /dev/null
end_ms() { jq -r --arg n "$1" '.benchmarks[] | select(.run_name == $n and (.aggregate_name == "median" or .run_type == "iteration")) |
  .real_time' "$work/end.json"; }
row "${huge_mb} MB in process: first End, scanned / walked (ms)" "$(end_ms end/first_end_scanned/real_time)" \
  "$(end_ms end/first_end_walked/real_time)" "ms" "info" 0
rm -rf "$work/huge"

echo "== the same walk in process, no terminal painted" >&2
"$perf/window_bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=json > "$work/window.json" 2> /dev/null
window_ms() { jq -r --arg n "$1" '.benchmarks[] | select(.run_name == $n and (.aggregate_name == "median" or .run_type == "iteration")) |
  .real_time * (if .time_unit == "us" then 0.001 elif .time_unit == "ns" then 0.000001 else 1 end)' "$work/window.json"; }
row "in process, 20 MB: End (ms)" "$(window_ms window/first_end_20MB)" - "ms" "info" 0
row "in process, 20 MB: Home then second End (ms)" "$(window_ms window/home_then_second_end_20MB)" - "ms" "info" 0
row "in process, 20 MB: Home (ms)" "$(window_ms window/home_20MB)" - "ms" "info" 0
row "in process, 20 MB: 1000 PgUp from the end (ms)" "$(window_ms window/pgup_1000_from_the_end_20MB)" - "ms" "info" 0

echo "== search (F7): an index of ${index_entries} entries, the ${big_mb} MB document" >&2
LUMO_PERF_INDEX_ENTRIES=$index_entries LUMO_PERF_SEARCH_MB=$big_mb "$perf/search_bench" \
  --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=json > "$work/search.json" 2> "$work/search.err" ||
  { echo "run_all.sh: search_bench failed:" >&2; tail -3 "$work/search.err" >&2; }
search_median() { jq -r --arg n "$1" --arg f "$2" '.benchmarks[] | select(.run_name == $n and (.aggregate_name == "median" or .run_type == "iteration")) | .[$f]' "$work/search.json"; }
# The index's lines as search_bench writes them, for grep.
awk -v n="$index_entries" 'BEGIN {
  print "[Index of the benchmark library]"
  for (i = 0; i < n; i++) {
    if (i % 10 == 0) { print "- Section " int(i / 10) " of the reference"; continue }
    s = "  - Entry " i " on volumes, chunks and links"
    if (i == n - 1) s = s " and the quetzalcoatl"
    print s " -> Target"
  } }' > "$work/index.txt"
index_ms=$(echo "1000 * $index_entries / $(search_median search/index/real_time items_per_second)" | bc -l)
grep_index_ms=$(echo "1000 * $(median_seconds "$runs" grep -i -c quetzalcoatl "$work/index.txt")" | bc -l)
row "F7 in an index of ${index_entries} entries / grep -i (ms)" "$index_ms" "$grep_index_ms" "ms" "<=" 1
row "index search, ${index_entries} entries (entries/s)" "$(search_median search/index/real_time items_per_second)" - "1/s" "info" 0
doc_mbs=$(echo "$(search_median search/document/real_time bytes_per_second) / 1000000" | bc -l)
grep_doc_s=$(median_seconds "$runs" grep -i -c lumoperf-end-of-text "$work/big/big.txt")
grep_doc_mbs=$(echo "$(stat -c %s "$work/big/big.txt") / $grep_doc_s / 1000000" | bc -l)
row "F7 in the ${big_mb} MB document, word on its last line: MB/s / grep -i" "$doc_mbs" "$grep_doc_mbs" "MB/s" ">=" 1
row "F7 in the ${big_mb} MB document: MB/s / lumo's LZ decoder" "$doc_mbs" "$lz_lumo" "MB/s" "info" 0
# "/" typed at once for the word of the last line, until that line is shown and its match counted.
row "/ in the ${big_mb} MB document, word on its last line / grep -i (ms)" "$(search_median search/incremental real_time)" "$(echo "1000 * $grep_doc_s" | bc -l)" "ms" "<=" 1

echo "== Alt-F7 on the imported manual pages, without the index and with it" >&2
"$(dirname "$0")/fulltext/run_library_search.sh" "$build" > "$work/alt_f7.txt"
read -r _ _ alt_scan _ alt_index _ alt_peak _ alt_same < <(grep '^worst ' "$work/alt_f7.txt")
row "Alt-F7, manual pages, no index: slowest query (ms)" "$alt_scan" - "ms" "<=" 500
row "Alt-F7, manual pages, with the index: slowest query (ms)" "$alt_index" - "ms" "<=" 30
row "Alt-F7, manual pages, no index: peak memory (MiB)" "$alt_peak" - "MiB" "<=" 64
row "Alt-F7, manual pages: first ten hits the same with the index" "$([ "$alt_same" = yes ] && echo 1 || echo 0)" - "" ">=" 1

echo
echo "lumo performance, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $(lscpu | awk -F: '/Model name/ { gsub(/^ +/, "", $2); print $2; exit }'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "LZ corpus: $(jq -r '[.benchmarks[] | select(.label != null)][0].label' "$work/lz.json")"
awk -F'\t' '
  BEGIN { printf "%-64s %12s %12s %6s %8s %-8s %s\n", "measure", "lumo", "peer", "unit", "ratio", "goal", "met" }
  {
    ratio = ($3 == "-") ? $2 : (($3 + 0) != 0 ? $2 / $3 : 0)
    if ($5 == "info") { goal = "-"; met = "" }
    else if (($2 + 0) <= 0 || ($3 != "-" && ($3 + 0) <= 0)) { goal = $5 " " $6; met = "NO (not measured)" }
    else {
      goal = $5 " " $6
      met = (($5 == ">=" && ratio >= $6) || ($5 == "<=" && ratio <= $6)) ? "yes" : "NO"
    }
    printf "%-64s %12.4g %12s %6s %8.3g %-8s %s\n", $1, $2, ($3 == "-") ? "-" : sprintf("%.4g", $3), $4, ratio, goal, met
  }' "$rows"
