// Pure: what the terminal's window shows beside the buffer's picture. A
// window smaller than the board gives its last row to a notice and shows
// the buffer above it; at the end the cursor goes where the shell carries
// on. The bytes for both, from the window's size and the buffer alone.
#pragma once

#include <string>
#include <string_view>

#include "emu/screen_buffer.h"

namespace emu::terminal {

// Smaller than the board (the console's kMinWidth by kMinHeight).
bool too_small(int cols, int rows);

// The rows that show the buffer: all but the notice's.
int view_rows(int cols, int rows);

// `text` on the window's last row, in reverse video, cut to the row and
// filled out with blanks. The row is erased first, so that nothing is left
// of what it showed before; all of it between a save and a restore of the
// terminal's cursor and colours, so that it changes nothing the renderer
// knows of the terminal.
void append_notice(int cols, int rows, std::string_view text, std::string& out);

// Where the shell carries on: at the buffer's cursor when the user can see
// it there, so that what comes next follows the last text; otherwise at the
// start of the row below the last one with something on it, which is a new
// line below the view when that row is the view's last. In a window too
// small for the board the notice's row is erased first.
void append_park(const ScreenBuffer& screen, int cols, int rows, std::string& out);

}  // namespace emu::terminal
