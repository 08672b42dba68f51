#!/usr/bin/env bash
# The first screen of libraries of many volumes against less on one file, as
# bench/run_all.sh measures it: perf_pty_startup through a pseudo-terminal,
# the median of RUNS starts each (the first start of a library writes the
# record of its volumes' names; later ones read it).
#
#   bench/volumes/first_screen.sh BUILD [WORK] [RUNS]
#
# WORK keeps the libraries between runs (made when missing); BUILD needs
# LUMO_BENCH=ON. Prints one line per library: its name and the median ms.
set -euo pipefail
build=$(cd "${1:-build-rel}" && pwd)
work=${2:-$(mktemp -d)}
runs=${3:-10}
perf=$build/bench/perf
lumo=$build/reader/lumo
mkdir -p "$work"
[ -d "$work/small" ] || "$perf/perf_make_library" small "$work/small"
[ -d "$work/many" ] || "$perf/perf_make_library" many "$work/many" 200 1000
[ -d "$work/many10" ] || "$perf/perf_make_library" many "$work/many10" 2000 100
quit_lumo=(--send '\ex' --expect 'Press Y' --send y)
first() { "$perf/perf_pty_startup" --runs "$runs" "$@" | awk '$1 == "first_screen_ms" { print $2 }'; }
echo "less $(first --dir "$work/small" --expect LUMOPERF-TOP --send q -- less small.txt)"
echo "many200x1000 $(first --dir "$work/many" --expect LUMOPERF-TOP "${quit_lumo[@]}" -- "$lumo")"
echo "many2000x100 $(first --dir "$work/many10" --expect LUMOPERF-TOP "${quit_lumo[@]}" -- "$lumo")"
