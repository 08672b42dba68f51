#!/usr/bin/env bash
# The command line of lumo and checkhdx as real processes without a terminal:
# --help and --version answer on standard output with status 0 and write no
# terminal control; checkhdx takes "--" arguments for options, never files;
# lumo --list finds a library that hdxbuild import --install wrote. HOME and
# the XDG folders are the test's own.
set -u
lumo=$1 checkhdx=$2 hdxbuild=$3 info_fixture=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Runs a command with no terminal; keeps status, standard output and error.
run() {
  "$@" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
}
no_terminal_control() { ! grep -q $'\033' "$work/out" "$work/err" || fail "$1 wrote terminal control"; }

run "$lumo" --help
[ "$status" -eq 0 ] || fail "lumo --help status $status"
[ -z "$err" ] || fail "lumo --help wrote to standard error: $err"
for text in "Usage: lumo" "-cFILE" "--help" "--version" "--list" "LUMO_PATH" "Alt-X" "F7"; do
  grep -qF -- "$text" <<<"$out" || fail "lumo --help does not name $text"
done
no_terminal_control "lumo --help"

run "$lumo" --version
[ "$status" -eq 0 ] && [[ "$out" == "lumo "[0-9]* ]] || fail "lumo --version: $status $out"
no_terminal_control "lumo --version"

run "$lumo" lib --bogus
[ "$status" -eq 0 ] && [ "$err" = 'Invalid program option: "--bogus"' ] && [ -z "$out" ] ||
  fail "lumo --bogus: $status '$out' '$err'"

run "$checkhdx" --help
[ "$status" -eq 0 ] || fail "checkhdx --help status $status"
grep -q "^Usage: checkhdx" <<<"$out" || fail "checkhdx --help: $out"
grep -q -- "^--help .*NOT FOUND" "$work/out" "$work/err" && fail "checkhdx --help took --help for a file"
run "$checkhdx" --version
[ "$status" -eq 0 ] && [[ "$out" == "checkhdx "[0-9]* ]] || fail "checkhdx --version: $status $out"
run "$checkhdx" --nope file
[ "$status" -eq 1 ] && grep -qF -- '"--nope"' <<<"$err" && [ -z "$out" ] || fail "checkhdx --nope: $status $out $err"
# After "--" every argument is a file name.
run "$checkhdx" -- --help
[ "$status" -eq 2 ] && grep -q "^--help *: file NOT FOUND.$" <<<"$out" || fail "checkhdx -- --help: $status $out"

# An Info manual installed by hdxbuild is listed from any folder.
mkdir -p "$work/home" "$work/info" "$work/elsewhere"
for f in "$info_fixture"/dir "$info_fixture"/garden.info*; do
  # The fixture spells control characters as ^_ ^? ^H ^@.
  sed -e 's/\^_/\x1f/g' -e 's/\^?/\x7f/g' -e 's/\^H/\x08/g' -e 's/\^@/\x00/g' "$f" >"$work/info/${f##*/}"
done
export HOME=$work/home XDG_DATA_DIRS=$work/none
unset XDG_DATA_HOME XDG_CONFIG_HOME LUMO_PATH
"$hdxbuild" import info --dir "$work/info/dir" --install >"$work/import.log" 2>&1 ||
  fail "import: $(cat "$work/import.log")"
cd "$work/elsewhere" || fail "no folder"
run "$lumo" --list
[ "$status" -eq 0 ] || fail "lumo --list status $status"
grep -qE "^info +$work/home/.local/share/lumo/info$" <<<"$out" || fail "lumo --list: $out"
no_terminal_control "lumo --list"
echo "command line: ok"
