#!/usr/bin/env bash
# lumo -x writes its message to standard error, leaves the terminal alone
# (it works without one) and ends with status 0.
set -u
lumo=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
out=$("$lumo" lib1 -x lib2 </dev/null 2>"$err")
status=$?
[ "$status" -eq 0 ] || { echo "status $status, expected 0"; exit 1; }
[ -z "$out" ] || { echo "unexpected standard output: $out"; exit 1; }
[ "$(cat "$err")" = 'Invalid program option: "-x"' ] || { echo "stderr: $(cat "$err")"; exit 1; }
echo "lumo -x: ok"
