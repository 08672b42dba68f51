#!/bin/sh
# End-to-end tests of the real lumo in a tmux pane of 80x25 under a UTF-8
# locale: keys are sent with send-keys and the screen read with capture-pane.
#
#   lumo_tmux_test.sh LUMO MAKE_LIBRARY CASE
#
# CASE is follow_and_exit, shell_escape, colour_editor or missing_config. Exit status 77
# (skipped) when tmux is not installed.
set -u
lumo=$1
maker=$2
case=$3

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/lumo-e2e.XXXXXX")
sock="lumo-e2e-$$"
cleanup() {
  tmux -L "$sock" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() {
  echo "FAIL ($case): $*"
  echo "--- screen ---"
  screen
  exit 1
}

screen() { tmux -L "$sock" capture-pane -p -t e2e 2>/dev/null; }
# The screen with its colours, as escape sequences.
coloured_screen() { tmux -L "$sock" capture-pane -p -e -t e2e 2>/dev/null; }

# The coloured screen once it has stopped changing.
settled_screen() {
  last=$(coloured_screen)
  i=0
  while [ $i -lt 50 ]; do
    sleep 0.2
    now=$(coloured_screen)
    [ "$now" = "$last" ] && break
    last=$now
    i=$((i + 1))
  done
  printf '%s' "$last"
}

# Waits up to 10 seconds for the text to appear on the screen.
wait_for() {
  i=0
  while [ $i -lt 100 ]; do
    screen | grep -F -q -- "$1" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  fail "\"$1\" did not appear"
}

keys() { tmux -L "$sock" send-keys -t e2e "$@"; }

# Runs lumo in the folder; after it ends the pane shows its exit status.
start_in() {
  cat >"$work/tmux.conf" <<CONF
set -g escape-time 10
set -g remain-on-exit on
set -g status off
CONF
  tmux -L "$sock" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -s e2e \
    "cd '$1' && SHELL=/bin/sh LANG=C.UTF-8 LC_ALL=C.UTF-8 '$lumo'; echo \"lumo-status=\$?\"; sleep 60" ||
    fail "tmux did not start"
}

export LANG=C.UTF-8 LC_ALL=C.UTF-8

case $case in
follow_and_exit)
  mkdir "$work/lib" && "$maker" "$work/lib" || fail "no library"
  start_in "$work/lib"
  wait_for "Main menu"
  wait_for "F6 to go back   F1-HELP"
  keys a
  wait_for "Cats purr."
  keys F6
  wait_for "Previous document."
  wait_for "<A> Cats"
  # Keys typed together with a command key are dropped as type-ahead: the
  # pattern is typed once the prompt shows.
  keys F7
  wait_for "Enter word(s) to find:"
  keys z e b r a Enter
  wait_for "Not found."
  keys M-x
  wait_for "Press Y or Enter to exit program."
  keys y
  wait_for "lumo-status=0"
  ;;
shell_escape)
  mkdir "$work/lib" && "$maker" "$work/lib" || fail "no library"
  start_in "$work/lib"
  wait_for "Main menu"
  keys Down
  before=$(settled_screen)
  keys M-F10
  wait_for "Type EXIT to return to the HDX system."
  keys "exit" Enter
  i=0
  while [ "$(coloured_screen)" != "$before" ]; do
    [ $i -lt 100 ] || fail "the screen did not come back as it was"
    sleep 0.1
    i=$((i + 1))
  done
  keys M-x
  wait_for "Press Y or Enter to exit program."
  keys Enter
  wait_for "lumo-status=0"
  ;;
colour_editor)
  mkdir "$work/lib" && "$maker" "$work/lib" || fail "no library"
  start_in "$work/lib"
  wait_for "Main menu"
  before=$(settled_screen)
  keys M-F9
  wait_for "Set main foreground color"
  keys Right
  i=0
  while [ "$(coloured_screen)" = "$before" ]; do
    [ $i -lt 100 ] || fail "the new colour did not appear"
    sleep 0.1
    i=$((i + 1))
  done
  keys F10
  wait_for "Color settings saved."
  [ -s "$work/lib/colors.hdx" ] || fail "no colour file was written"
  [ "$(od -An -tx1 -N1 "$work/lib/colors.hdx" | tr -d ' ')" != "07" ] || fail "the colour file holds the old colour"
  keys M-x
  wait_for "Press Y or Enter to exit program."
  keys y
  wait_for "lumo-status=0"
  ;;
missing_config)
  mkdir "$work/empty"
  start_in "$work/empty"
  wait_for "vu92"
  wait_for "Missing configuration file."
  keys Enter
  wait_for "lumo-status=1"
  ;;
*)
  echo "unknown case $case"
  exit 2
  ;;
esac
echo "ok ($case)"
