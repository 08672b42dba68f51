#!/bin/bash
# The reader's layers include only the layers below them, as their libraries
# link (reader/CMakeLists.txt); only the wiring includes reader/reader.h, and
# the platform includes nothing of the reader.
# Usage: layers_test.sh REPOSITORY_ROOT
set -u
root=$1
cd "$root" || exit 2

# Each layer and the reader folders it may include, its own among them.
declare -A allowed=(
  [service]="service"
  [library]="library service"
  [text]="text library service"
  [keyboard]="keyboard service"
  [screen]="screen text library keyboard service"
  [search]="search screen text library keyboard service"
  [print]="print screen text library keyboard service"
  [color]="color screen text library keyboard service"
  [commands]="commands search screen text library keyboard service"
  [control]="control commands search print color screen text library keyboard service"
)

fail=0
for layer in "${!allowed[@]}"; do
  for file in reader/"$layer"/*; do
    while IFS= read -r used; do
      case " ${allowed[$layer]} " in
        *" $used "*) ;;
        *) echo "$file includes reader/$used/, a layer above or beside $layer"; fail=1 ;;
      esac
    done < <(sed -n 's|^#include "reader/\([a-z_]*\)/.*|\1|p' "$file")
  done
done

for folder in reader/*/; do
  layer=$(basename "$folder")
  [[ -v allowed[$layer] ]] || { echo "reader/$layer/ is no layer of reader/CMakeLists.txt"; fail=1; }
done

while IFS= read -r file; do
  case $file in
    reader/control/* | reader/lumo_main.cpp) ;;
    *) echo "$file includes reader/reader.h: only the wiring may"; fail=1 ;;
  esac
done < <(grep -rl '#include "reader/reader.h"' reader)

if grep -rn '#include "reader/' platform; then
  echo "the platform includes the reader"
  fail=1
fi

[ $fail = 0 ] && echo "every layer includes only the layers below it"
exit $fail
