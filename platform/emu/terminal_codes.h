// The terminal control sequences the console layer speaks, and what each
// costs in bytes, so that the renderer can pick the cheapest. Escapes are
// spelled in octal, which no following letter or digit can lengthen. Columns and rows count from 0
// here; the sequences count from 1.
#pragma once

#include <cstddef>
#include <string>

namespace emu::codes {

// SGR parameters for a console colour number 0..15 (bit 0 blue, bit 1 green,
// bit 2 red, bit 3 intensity). ANSI numbers the same colours red 1, green
// 2, blue 4, and gives the intense ones codes of their own.
int sgr_foreground(int colour);  // 30..37, 90..97
int sgr_background(int colour);  // 40..47, 100..107

// CSI fg;bg m, leaving out a parameter given as 0; nothing when both are 0.
void append_sgr(std::string& out, int fg, int bg);

// Cursor to (x, y), with the parameters that equal 1 left out.
void append_position(std::string& out, int x, int y);
std::size_t position_size(int x, int y);

// CSI n final, for the relative moves (final 'A' up, 'B' down, 'C' right,
// 'D' left); n is left out when it is 1.
void append_move(std::string& out, int n, char final);
std::size_t move_size(int n);

inline constexpr char kCarriageReturn = '\r';
inline constexpr char kBackspace = '\b';
inline constexpr const char* kNextLine = "\r\n";
// One row down or up in the same column; they scroll only at the screen's
// bottom or top row, where the renderer never uses them.
inline constexpr const char* kIndex = "\033D";
inline constexpr const char* kReverseIndex = "\033M";
inline constexpr const char* kShowCursor = "\033[?25h";
inline constexpr const char* kHideCursor = "\033[?25l";
inline constexpr const char* kResetColours = "\033[0m";
// Attributes off, black background, cursor home, then erase the display,
// which fills it with that background.
inline constexpr const char* kClearToBlack = "\033[0;40m\033[H\033[2J";
// Erases the display in the current background; the cursor stays.
inline constexpr const char* kEraseDisplay = "\033[2J";
// Erases the cursor's row in the current background; the cursor stays.
inline constexpr const char* kEraseRow = "\033[2K";
inline constexpr const char* kReverseVideo = "\033[7m";
// Keeps the cursor's position and colours in the terminal, and brings them
// back.
inline constexpr const char* kSaveCursor = "\0337";
inline constexpr const char* kRestoreCursor = "\0338";

}  // namespace emu::codes
