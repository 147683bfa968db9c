// Connects the emulated console to the terminal the process runs in: the
// buffer takes the window's size, keys are read raw, every frame goes out in
// one write, and the terminal is given back as it was found.
//
// With output that is not a terminal (a file, a pipe) no control sequence
// is written at all; the last screen is written as plain text at the end.
#pragma once

namespace emu::terminal {

// Sizes the console to the window (never below the game's minimum), puts a
// terminal input in raw mode and attaches the console to these descriptors.
void attach(int in_fd, int out_fd);

// Shows the last frame, puts the cursor below the picture and gives the
// terminal back (colours, cursor, keyboard, input mode); without a terminal
// output, writes the screen as text. Does nothing when not attached.
void finish();

// The part of finish that needs no memory and no frame: colours reset,
// cursor shown, keyboard and input mode restored. Only write and tcsetattr,
// so that a signal handler may call it.
void give_back();

}  // namespace emu::terminal
