// The terminal device behind a file descriptor: whether there is one, what
// it can do, its window size, whose it is, and the input mode the game
// needs.
#pragma once

#include <termios.h>

namespace emu::terminal {

bool is_terminal(int fd);

// Whether a terminal of this type (the value of TERM) can move its cursor
// and take control sequences: all but "dumb", which shell buffers of
// editors announce. A type not given says nothing against it.
bool addresses_cursor(const char* type);

// False when fd is this process's controlling terminal and another process
// group has it in the foreground (the process runs in the background, where
// touching the terminal would stop it); true otherwise.
bool in_foreground(int fd);

// True when fd is this process's controlling terminal. When it is not (as
// under setsid, or su -c), the keys that raise the terminal's signals raise
// them for another session: never for this process.
bool is_controlling(int fd);

// Whether both descriptors are the same terminal device.
bool same_terminal(int a, int b);

// The window's columns and rows; false when fd is no terminal or the
// terminal reports no size.
bool window_size(int fd, int& cols, int& rows);

// The mode in which keys arrive one by one and unechoed: no echo, no line
// editing, no Ctrl+S/Ctrl+Q flow control, no translation of Enter or of
// Ctrl+V. Signal keys (Ctrl+C) still signal, unless `own_signals` says the
// program reads them itself; output is processed as before.
termios raw_mode(const termios& found, bool own_signals);

// The terminal's own mode behind the one found: the same, unless it is raw
// (no echo and no line editing, as a program that reads keys one by one
// leaves it, still running or killed before it gave the terminal back).
// Then what raw_mode turns off is on again: echo, line editing, the signal
// keys, Ctrl+S/Ctrl+Q flow control and Enter read as a new line, as a
// terminal has them before any such program ran.
termios own_mode(const termios& found);

// Puts the terminal in raw_mode of its own_mode, which `saved` receives, to
// restore; false when the mode could not be read or set.
bool enter_raw_mode(int fd, termios& saved, bool own_signals);

// Sets a mode: one saved by enter_raw_mode, or the raw one again. Only
// tcsetattr: a signal handler may call it.
bool set_mode(int fd, const termios& mode);

}  // namespace emu::terminal
