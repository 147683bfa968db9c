// Connects the emulated console to the terminal the process runs in: the
// buffer takes the window's size, keys are read raw, every frame goes out in
// one write, and the terminal is given back as it was found (one found raw,
// as another game leaves it, in its own mode from before: see own_mode).
//
// With output that is not a terminal (a file, a pipe, or a terminal of type
// "dumb") no control sequence is written at all; the last screen is written
// as plain text at the end. Where the input is no terminal but the output
// is, keys typed there are not echoed.
//
// When no key can come any more (the input has ended, or the terminal hung
// up) and the program asks for one, or the terminal refuses output because
// it hung up, the program ends as a hangup ends it: the terminal given back,
// then SIGHUP, or status 129 where SIGHUP is ignored.
//
// While attached to a terminal, every way the process can end gives it back
// too (see signals.h): a signal that ends it, a fault, and a stop; a
// terminal that stopped reading gets what gives it back ahead of the frames
// it had not read. The terminal is taken (modes, keyboard) once the process
// is in its foreground: at attach, or for a process started in the
// background when it gets there; after any continue it is taken again and
// repainted in full. Until then it is left alone. A resize repaints in full
// at the window's new size; the buffer keeps its size, and a window smaller
// than the board shows what fits above a notice on its last row.
#pragma once

#include <string_view>

namespace emu::terminal {

// The notice on the last row of a window too small for the board, in the
// program's words, text that lasts as long as the program; the row is blank,
// in reverse video, until one is given.
void set_too_small_notice(std::string_view text);

// Sizes the console to the window (never below the game's minimum), puts a
// terminal input in raw mode (in the background: once in the foreground)
// and attaches the console to these descriptors.
void attach(int in_fd, int out_fd);

// Shows the last frame, puts the cursor below the picture and gives the
// terminal back (colours, cursor, keyboard, input mode); without a terminal
// output, gives the terminal back and then writes the screen as text,
// dropping it when the output takes it not within half a second (a pipe
// nobody reads). Returns 0, or the error (errno) of the write of that last
// screen when it failed: EAGAIN for the text dropped. Does nothing when not
// attached.
int finish();

// How long finish waits for output that is not a terminal to take the
// last screen: a pipe or a file whose reader never reads must not keep the
// process from ending.
constexpr int kLastScreenPatienceMs = 500;

}  // namespace emu::terminal
