// The child command interpreter of the shell escape.
#pragma once

namespace lumo {

// Runs $SHELL (else /bin/sh) as a child with no arguments but its name and
// waits for it. While it runs, this process ignores the keyboard's INT and
// QUIT (they are the child's); the child starts with default signal handling.
// Returns its exit status (128 + signal when a signal ended it), or -1 when
// it could not be started.
int run_child_shell();

}  // namespace lumo
