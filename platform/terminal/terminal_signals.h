// Signals while the terminal is taken over.
//
// A fatal signal (INT, TERM, HUP, QUIT) or a crash (SEGV, ABRT, BUS, FPE,
// ILL) first gives the terminal back (the bytes that leave full-screen mode
// and the terminal modes found at start), then ends the process with the
// signal's default action, so the shell sees the real cause. A resize
// (WINCH) only sets a flag and wakes the input wait through a pipe.
//
// A signal handler can reach only process-wide state, so this is one set of
// functions over one hidden state, not a class.
#pragma once

#include <termios.h>

#include <string_view>

namespace lumo::terminal_signals {

// Installs the handlers; `tty_fd` gets the restore bytes and `modes` on a
// fatal signal. Returns false when the wake pipe cannot be made.
bool install(int tty_fd, const termios& modes);

// The bytes that leave full-screen mode (known once the terminal's
// description is read); at most 512 are kept.
void set_restore_bytes(std::string_view bytes);

// Puts the handlers found before install() back.
void uninstall();

// Whether a fatal signal must give the terminal back (off while it is given
// back already, as during the shell escape).
void set_restoring(bool on);

// The read end of the wake pipe: readable after a resize.
int wake_fd();

// True once for each burst of resizes since the last call; empties the pipe.
bool take_resize();

}  // namespace lumo::terminal_signals
