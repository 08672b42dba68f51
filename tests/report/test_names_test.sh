#!/bin/bash
# Every ctest line fits in 120 columns: ctest pads each name to the longest
# one, and "NNN/NNN Test #NNN: " before it and "   Passed  NNN.NN sec" after
# it take 44 columns, so no test name may be longer than 76 characters.
# Usage: test_names_test.sh CTEST BUILD_FOLDER
set -u
ctest=$1
build=$2
limit=76
cd "$build" || exit 2
long=$("$ctest" -N | sed -n 's/^ *Test *#[0-9]*: //p' | awk -v limit=$limit 'length($0) > limit')
if [ -n "$long" ]; then
  echo "test names longer than $limit characters:"
  echo "$long"
  exit 1
fi
echo "every test name fits: $("$ctest" -N | sed -n 's/^ *Test *#[0-9]*: //p' | wc -l) names of at most $limit characters"
