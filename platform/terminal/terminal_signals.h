// Signals while the terminal is taken over.
//
// Every signal whose default action ends the process (INT, TERM, HUP, QUIT,
// PIPE, USR1, USR2, ALRM, VTALRM, PROF, XCPU, XFSZ, IO, PWR, STKFLT, the
// real-time signals) and every crash (SEGV, ABRT, BUS, FPE, ILL, TRAP, SYS;
// a stack overflow included, on a stack of its own) first gives the
// terminal back (the bytes that leave full-screen mode and the terminal
// modes found at start), then ends the process with the signal's default
// action, so the shell sees the real cause. A write to a print device holds
// SIGPIPE off, so a spooler that dies is a failed write, not the end. A
// resize (WINCH) only sets a flag and wakes the input wait through a pipe.
//
// A stop from outside (TSTP, TTIN, TTOU) gives the terminal back the same
// way, then stops with the signal's default action; on continue it marks
// the terminal to be taken again and wakes the input wait. A continue (CONT)
// while the terminal is taken does the same, for a STOP, which cannot be
// caught. A stop signal ignored at start stays ignored.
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

// True once after the process continued from a stop that found the terminal
// taken: the terminal must be taken again and the whole screen sent.
bool take_continued();

}  // namespace lumo::terminal_signals
