// Connects the emulated console to the terminal the process runs in: the
// buffer takes the window's size, keys are read raw, every frame goes out in
// one write, and the terminal is given back as it was found.
//
// With output that is not a terminal (a file, a pipe) no control sequence
// is written at all; the last screen is written as plain text at the end.
//
// While attached to a terminal, every way the process can end gives it back
// too (see signals.h): a signal that ends it, a fault, and a stop, after
// which it is taken again and repainted in full. A resize repaints in full
// at the window's new size; the buffer keeps its size, and a window smaller
// than the board shows what fits above a notice on its last row.
#pragma once

namespace emu::terminal {

// Sizes the console to the window (never below the game's minimum), puts a
// terminal input in raw mode and attaches the console to these descriptors.
void attach(int in_fd, int out_fd);

// Shows the last frame, puts the cursor below the picture and gives the
// terminal back (colours, cursor, keyboard, input mode); without a terminal
// output, writes the screen as text. Does nothing when not attached.
void finish();

}  // namespace emu::terminal
