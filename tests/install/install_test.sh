#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a user gets:
# the three programs, their manual pages, the shipped library under
# share/lumo, and every installed library file and program verified by
# checkhdx through its trailer.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for program in lumo checkhdx hdxbuild; do
  [ -x "$prefix/bin/$program" ] || { echo "missing program $program"; exit 1; }
  page="$prefix/share/man/man1/$program.1"
  [ -f "$page" ] || { echo "missing manual page $program.1"; exit 1; }
  if command -v man >/dev/null; then
    man -l "$page" 2>/dev/null | grep -q "^NAME" || { echo "$program.1 does not render"; exit 1; }
  fi
done
guide="$prefix/share/doc/lumo/hdxbuild-sources.md"
[ -f "$guide" ] || { echo "missing $guide"; exit 1; }
grep -qF "$guide" "$prefix/share/man/man1/hdxbuild.1" || { echo "hdxbuild.1 does not name $guide"; exit 1; }
[ -f "$prefix/share/lumo/lumo.cfg" ] || { echo "the library is not under share/lumo"; exit 1; }

# The installed lumo finds its help from any folder: the library "lumo" in
# the installation's share/lumo (a home of the test's own, nothing else on the path).
mkdir -p "$prefix/home" "$prefix/elsewhere"
listed=$(cd "$prefix/elsewhere" && env -u XDG_DATA_HOME -u LUMO_PATH HOME="$prefix/home" \
         XDG_DATA_DIRS="$prefix/none" "$prefix/bin/lumo" --list)
grep -qx "lumo  $prefix/share/lumo" <<<"$listed" || { echo "lumo --list: $listed"; exit 1; }
rm -rf "$prefix/home" "$prefix/elsewhere"

cd "$prefix"
status=0
report=$("$prefix/bin/checkhdx" share/lumo/* bin/lumo bin/checkhdx bin/hdxbuild) || status=$?
echo "$report"
[ "$status" -eq 0 ] || { echo "checkhdx exit status $status"; exit 1; }
files=$(ls share/lumo | wc -l)
verified=$(echo "$report" | grep -c "Verified" || true)
[ "$verified" -eq $((files + 3)) ] || { echo "verified $verified of $((files + 3)) files"; exit 1; }

# A changed byte is caught.
printf 'X' | dd of=share/lumo/lumo.cfg bs=1 seek=0 conv=notrunc 2>/dev/null
if "$prefix/bin/checkhdx" share/lumo/lumo.cfg >/dev/null; then echo "a damaged file verified"; exit 1; fi
echo "install: ok"
