# What the tmux tests of lumo share, sourced by them: a private tmux server
# with one pane of 80x25 running an interactive shell in "$work/lib", and
# the pane read back.
#
#   . tmux_pane.sh NAME      NAME names the test in failures and temporary names
#
# Exits 77 (skipped) when tmux is not installed. The caller's library goes
# into "$work/lib" before start_shell.
test_name=$1
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/lumo-tmux.XXXXXX")
sock="lumo-tmux-$$"
cleanup() {
  tmux -L "$sock" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
mkdir "$work/lib"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

screen() { tmux -L "$sock" capture-pane -p -t pane 2>/dev/null; }
pane() { tmux -L "$sock" display -p -t pane "$1" 2>/dev/null; }
keys() { tmux -L "$sock" send-keys -t pane "$@"; }
fail() {
  echo "FAIL ($test_name): $*"
  echo "--- screen ---"
  screen
  exit 1
}

# Polls until the command succeeds, for up to $wait_seconds of the clock
# (60 unless set): a machine under heavy load may take many seconds to run
# a shell command in the pane, and only a command that never succeeds fails.
wait_seconds=${LUMO_TMUX_WAIT_SECONDS:-60}
wait_until() {
  what=$1
  shift
  deadline=$(($(date +%s) + wait_seconds))
  while :; do
    "$@" && return 0
    [ "$(date +%s)" -lt "$deadline" ] || fail "$what"
    sleep 0.1
  done
}
on_screen() { screen | grep -F -q -- "$1"; }
pane_is() { [ "$(pane "$1")" = "$2" ]; }
# The shell waits for a command: its prompt is the last line shown. Keys
# typed before that would be echoed ahead of the prompt.
prompt_shown() { [ "$(screen | sed '/^$/d' | tail -n 1)" = "ready>" ]; }

# The shell in the pane, in the library's folder, with PATH as given; the
# reader's state and preferences live in the test's folder, never the real home.
start_shell() {
  printf 'set -g escape-time 10\nset -g status off\n' >"$work/tmux.conf"
  tmux -L "$sock" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -s pane \
    "cd '$work/lib' && PATH='$PATH' HOME='$work/home' XDG_STATE_HOME='$work/state' XDG_CONFIG_HOME='$work/config' \
     PS1='ready> ' SHELL=/bin/sh exec /bin/sh -i" || fail "tmux did not start"
  wait_until "no shell prompt" on_screen "ready>"
}

# lumo on the library "lib" in the foreground of the shell; its process id
# goes to "$work/pid" and its exit status shows as "lumo-ended=N".
start_lumo() {
  keys "sh -c 'echo \$\$ >\"$work/pid\"; exec \"$1\" lib'; echo \"lumo-ended=\$?\"" Enter
  wait_until "lumo did not show its entry menu" on_screen "Main menu"
  wait_until "lumo did not take the alternate screen" pane_is '#{alternate_on}' 1
  pid=$(cat "$work/pid")
  [ -n "$pid" ] || fail "no process id"
}
