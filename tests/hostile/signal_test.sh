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

. "$(dirname "$0")/tmux_pane.sh" "SIG$sig"

"$maker" "$work/lib" || fail "no library"
start_shell

# The terminal's modes before lumo, to compare with the modes after it.
# Each command is typed at the prompt, and waited for until the prompt is back.
keys "stty -g >'$work/modes-before'" Enter
wait_until "stty -g did not answer" test -s "$work/modes-before"
wait_until "no prompt after stty -g" prompt_shown
start_lumo "$lumo"

kill -s "$sig" "$pid" || fail "could not send SIG$sig to $pid"
wait_until "the shell did not come back after SIG$sig" on_screen "lumo-ended="
wait_until "no prompt after lumo ended" prompt_shown
wait_until "the alternate screen is still on" pane_is '#{alternate_on}' 0
wait_until "the cursor is hidden" pane_is '#{cursor_flag}' 1

# The line discipline: stty reports echo and icanon on, and a typed line
# shows as it is typed.
# The line of modes ends in "modes-42", which the typed command (with
# $((6 * 7)) in it) does not hold: it shows only once stty has answered.
keys "stty -a | tr ' ;' '\n\n' | grep -E -x -e '-?(echo|icanon)' | tr '\n' ' '; echo modes-\$((6 * 7))" Enter
wait_until "stty did not answer" on_screen "modes-42"
modes=$(screen | grep -e 'modes-42$' | tail -n 1)
case " $modes " in
*\ -echo\ *|*\ -icanon\ *) fail "terminal modes not restored: $modes" ;;
esac
case " $modes " in
*\ echo\ *) ;;
*) fail "no echo in: $modes" ;;
esac
case " $modes " in
*\ icanon\ *) ;;
*) fail "no icanon in: $modes" ;;
esac
wait_until "no prompt after stty -a" prompt_shown
keys "stty -g >'$work/modes-after'" Enter
wait_until "stty -g did not answer after lumo" test -s "$work/modes-after"
wait_until "no prompt after the second stty -g" prompt_shown
cmp -s "$work/modes-before" "$work/modes-after" ||
  fail "terminal modes differ: before $(cat "$work/modes-before"), after $(cat "$work/modes-after")"
keys "typed-line-check"
wait_until "typed keys are not echoed" on_screen "ready> typed-line-check"
echo "ok: SIG$sig gave the terminal back ($modes)"
exit 0
