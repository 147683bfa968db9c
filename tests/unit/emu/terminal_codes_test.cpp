/*
 * Checks the escape sequences built for colours, cursor positions and relative moves, byte for
 * byte against tables. The append functions add to a string the caller owns, and the size
 * functions must foretell exactly how many bytes the matching append adds.
 */
#include "emu/terminal_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace codes = emu::codes;

// Console colour number -> SGR foreground and background: the console's
// bits are blue 1, green 2, red 4, intensity 8; ANSI's red 1, green 2, blue 4.
struct Palette {
  int colour;
  int fg;
  int bg;
};
// Colour 1, blue, becomes ANSI 4 and so 34 and 44. With the intensity bit it is colour 9, and the
// bases 90 and 100 give 94 and 104.
constexpr Palette kPalette[] = {
    {0, 30, 40},   {1, 34, 44},   {2, 32, 42},   {3, 36, 46},   {4, 31, 41},   {5, 35, 45},
    {6, 33, 43},   {7, 37, 47},   {8, 90, 100},  {9, 94, 104},  {10, 92, 102}, {11, 96, 106},
    {12, 91, 101}, {13, 95, 105}, {14, 93, 103}, {15, 97, 107},
};

TEST(TerminalCodes, PaletteOrderOfAllSixteenColours) {
  for (const Palette& p : kPalette) {
    EXPECT_EQ(codes::sgr_foreground(p.colour), p.fg) << "colour " << p.colour;
    EXPECT_EQ(codes::sgr_background(p.colour), p.bg) << "colour " << p.colour;
  }
}

TEST(TerminalCodes, SgrLeavesOutWhatDoesNotChange) {
  std::string out;
  // A 0 means that this half stays as it is; with both 0 not even an empty sequence may be
  // written.
  codes::append_sgr(out, 93, 0);
  codes::append_sgr(out, 0, 104);
  codes::append_sgr(out, 37, 40);
  codes::append_sgr(out, 0, 0);
  EXPECT_EQ(out, "\033[93m\033[104m\033[37;40m");
}

struct Position {
  int x;
  int y;
  const char* bytes;
};

TEST(TerminalCodes, PositionsCountFromOneAndLeaveOutOnes) {
  const Position table[] = {
      {0, 0, "\033[H"},      {4, 0, "\033[;5H"},        {0, 2, "\033[3H"},
      {9, 9, "\033[10;10H"}, {120, 45, "\033[46;121H"},
  };
  for (const Position& p : table) {
    std::string out;
    codes::append_position(out, p.x, p.y);
    EXPECT_EQ(out, p.bytes);
    // The message starts one byte in, past the escape character, so that a failure prints readable
    // text.
    EXPECT_EQ(codes::position_size(p.x, p.y), out.size()) << p.bytes + 1;
  }
}

TEST(TerminalCodes, RelativeMovesLeaveOutACountOfOne) {
  const std::pair<int, const char*> table[] = {
      {1, "\033[C"}, {2, "\033[2C"}, {57, "\033[57C"}, {300, "\033[300C"}};
  for (const auto& [n, bytes] : table) {
    std::string out;
    codes::append_move(out, n, 'C');
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(codes::move_size(n), out.size()) << n;
  }
}

}  // namespace
