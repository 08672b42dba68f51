#!/bin/sh
# lumo killed by a signal gives the terminal back: it runs on a small
# library in a tmux pane of 80x25 from an interactive shell, is killed by its
# process id, and the pane must be usable again: the normal screen (not the
# alternate one), the cursor shown, and the line discipline back to echo and
# canonical input, every mode as `stty -g` reported it before lumo started.
#
#   signal_test.sh LUMO MAKE_LIBRARY SIGNAL      (SIGNAL: INT, TERM, HUP, SEGV, RTMIN, ...)
#
# Exit status 77 (skipped) when tmux is not installed.
set -u
lumo=$1
maker=$2
sig=$3

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/lumo-signal.XXXXXX")
sock="lumo-signal-$$"
cleanup() {
  tmux -L "$sock" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

screen() { tmux -L "$sock" capture-pane -p -t sig 2>/dev/null; }
pane() { tmux -L "$sock" display -p -t sig "$1" 2>/dev/null; }
fail() {
  echo "FAIL (SIG$sig): $*"
  echo "--- screen ---"
  screen
  exit 1
}

# Polls (up to 10 seconds) until the command succeeds.
wait_until() {
  what=$1
  shift
  i=0
  while [ $i -lt 100 ]; do
    "$@" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  fail "$what"
}
on_screen() { screen | grep -F -q -- "$1"; }
pane_is() { [ "$(pane "$1")" = "$2" ]; }

export LANG=C.UTF-8 LC_ALL=C.UTF-8
mkdir "$work/lib" && "$maker" "$work/lib" || fail "no library"
printf 'set -g escape-time 10\nset -g status off\n' >"$work/tmux.conf"
tmux -L "$sock" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -s sig \
  "cd '$work/lib' && PS1='ready> ' SHELL=/bin/sh exec /bin/sh -i" || fail "tmux did not start"
wait_until "no shell prompt" on_screen "ready>"

# The terminal's modes before lumo, to compare with the modes after it.
tmux -L "$sock" send-keys -t sig "stty -g >'$work/modes-before'" Enter
wait_until "stty -g did not answer" test -s "$work/modes-before"

# lumo in the foreground of the shell; its process id is written first.
tmux -L "$sock" send-keys -t sig \
  "sh -c 'echo \$\$ >\"$work/pid\"; exec \"$lumo\" lib'; echo \"lumo-ended=\$?\"" Enter
wait_until "lumo did not show its entry menu" on_screen "Main menu"
wait_until "lumo did not take the alternate screen" pane_is '#{alternate_on}' 1
pid=$(cat "$work/pid")
[ -n "$pid" ] || fail "no process id"

kill -s "$sig" "$pid" || fail "could not send SIG$sig to $pid"
wait_until "the shell did not come back after SIG$sig" on_screen "lumo-ended="
wait_until "the alternate screen is still on" pane_is '#{alternate_on}' 0
wait_until "the cursor is hidden" pane_is '#{cursor_flag}' 1

# The line discipline: stty reports echo and icanon on, and a typed line
# shows as it is typed.
tmux -L "$sock" send-keys -t sig "stty -a | tr ' ;' '\n\n' | grep -E -x -e '-?(echo|icanon)' | tr '\n' ' '; echo" Enter
wait_until "stty did not answer" on_screen "icanon"
modes=$(screen | grep -E -e '^-?echo |icanon' | tail -1)
case $modes in
*-echo\ *|*-icanon*) fail "terminal modes not restored: $modes" ;;
esac
echo "$modes" | grep -q "echo" || fail "no echo in: $modes"
tmux -L "$sock" send-keys -t sig "stty -g >'$work/modes-after'" Enter
wait_until "stty -g did not answer after lumo" test -s "$work/modes-after"
cmp -s "$work/modes-before" "$work/modes-after" ||
  fail "terminal modes differ: before $(cat "$work/modes-before"), after $(cat "$work/modes-after")"
tmux -L "$sock" send-keys -t sig "typed-line-check" 
wait_until "typed keys are not echoed" on_screen "ready> typed-line-check"
echo "ok: SIG$sig gave the terminal back ($modes)"
exit 0
