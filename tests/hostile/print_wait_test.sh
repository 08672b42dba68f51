#!/bin/sh
# Printing never holds lumo up: lumo runs in a tmux pane, F5 prints to a
# device that does not take the job, and lumo must say so and go on reading
# keys (Alt-X, y ends it normally).
#
#   print_wait_test.sh LUMO MAKE_LIBRARY CASE
#
#   unread-fifo      print.cfg names a FIFO that nobody reads: "Cannot access printer." at once
#   stalled-fifo     the FIFO's reader never reads: a key stops the job ("Print stopped by user.")
#   stalled-spooler  the spooler stand-in never reads: a key stops the job, and the spooler is ended
#   dying-spooler    the spooler stand-in reads a little and ends: "Printer error.", lumo lives on
#
# The FIFOs and the spooler stand-in are made in the test's own folder; a
# large print.hdr makes the job more than a pipe holds.
# Exit status 77 (skipped) when tmux is not installed.
set -u
lumo=$1
maker=$2
case_name=$3

. "$(dirname "$0")/tmux_pane.sh" "$case_name"

holder=
stop_holder() { [ -n "$holder" ] && kill "$holder" 2>/dev/null; }
trap 'stop_holder; cleanup' EXIT INT TERM

"$maker" "$work/lib" || fail "no library"
awk 'BEGIN { for (i = 0; i < 8000; i++) printf "header line %05d of a job larger than a pipe\r\n", i }' \
  >"$work/lib/print.hdr"
mkdir "$work/bin"
spooler() {
  printf '#!/bin/sh\necho $$ >"%s/lp.pid"\n%s\n' "$work" "$1" >"$work/bin/lp"
  chmod 755 "$work/bin/lp"
  printf 'dev prn\n' >"$work/lib/print.cfg"
}
alive() { kill -0 "$1" 2>/dev/null; }

case $case_name in
unread-fifo)
  mkfifo "$work/lib/rdgfifo" && printf 'dev rdgfifo\n' >"$work/lib/print.cfg" || fail "no FIFO"
  expected="Cannot access printer." ;;
stalled-fifo)
  mkfifo "$work/lib/rdgfifo" && printf 'dev rdgfifo\n' >"$work/lib/print.cfg" || fail "no FIFO"
  # Holds the FIFO open for reading (and writing, so that opening it never
  # waits) and reads nothing.
  # lumo must find it held: a FIFO without a reader is the unread case.
  sh -c 'exec 3<>"$1"; : >"$2"; exec sleep 600' sh "$work/lib/rdgfifo" "$work/held" &
  holder=$!
  wait_until "the FIFO was not held open" test -e "$work/held"
  expected="Print stopped by user." ;;
stalled-spooler)
  spooler "exec sleep 600"
  expected="Print stopped by user." ;;
dying-spooler)
  spooler "head -c 100 >/dev/null; exit 0"
  expected="Printer error." ;;
*) fail "unknown case" ;;
esac

PATH="$work/bin:$PATH" start_shell
start_lumo "$lumo"
keys F5
case $case_name in
stalled-*)
  wait_until "the job did not start" on_screen "Printing document..."
  sleep 0.3
  alive "$pid" || fail "lumo ended while it waited for the device"
  keys x ;;
esac
wait_until "lumo did not say: $expected" on_screen "$expected"
if [ "$case_name" = stalled-spooler ]; then
  wait_until "the spooler was left running" sh -c "! kill -0 \$(cat '$work/lp.pid') 2>/dev/null"
fi
keys M-x
wait_until "lumo did not answer Alt-X after the job" on_screen "Press Y or Enter to exit program."
keys y
wait_until "lumo did not end normally after the job" on_screen "lumo-ended=0"
echo "ok: $case_name: $expected"
exit 0
