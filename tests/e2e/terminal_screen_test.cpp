// The emulated terminal screen on its own, fed bytes directly.
#include "harness/terminal_screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "harness/console_colour.h"

namespace e2e {
namespace {

// Feeds bytes straight into a TerminalScreen and checks the cells, cursor, pen and replies that
// come back, with no game or pseudo-terminal involved. Two parameterised suites cover colours: one
// from escape sequences to palette numbers, one from console colours to terminal colours. The
// other tests each build a fresh screen and cover split input, queries, wide characters and
// resizing. Sequences count rows and columns from 1 with the row first, while cell() counts from 0
// with the column first.
struct ColourCase {
  const char* sgr;
  int fg;
  int bg;
};

// Leaves the escape character out, so that printing a failing case can't recolour the terminal it
// is read on: "\033[31m" prints as "sgr[31m".
std::ostream& operator<<(std::ostream& out, const ColourCase& c) {
  out << "sgr";
  for (const char* p = c.sgr; *p != '\0'; ++p) {
    if (*p != '\033') out << *p;
  }
  return out;
}

class TerminalScreenColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TerminalScreenColour, ReadsBackAsPaletteIndex) {
  const ColourCase c = GetParam();
  TerminalScreen screen(80, 24);
  screen.feed(std::string(c.sgr) + "X");
  const Cell cell = screen.cell(0, 0);
  EXPECT_EQ(cell.text, "X");
  EXPECT_EQ(cell.fg, c.fg);
  EXPECT_EQ(cell.bg, c.bg);
  // Reverse is expected only where 7 is the first of several parameters. "[37;100m" doesn't match;
  // a new case must be written like "[7;31;42m", whose colours 1 and 2 read back swapped as 2 and
  // 1.
  EXPECT_EQ(cell.reverse, std::string(c.sgr).find("[7;") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Sgr, TerminalScreenColour,
    ::testing::Values(ColourCase{"", kDefaultColour, kDefaultColour},
                      ColourCase{"\033[31m", 1, kDefaultColour}, ColourCase{"\033[97;40m", 15, 0},
                      ColourCase{"\033[92;44m", 10, 4}, ColourCase{"\033[93;41m", 11, 1},
                      ColourCase{"\033[37;100m", 7, 8}, ColourCase{"\033[38;5;12;48;5;3m", 12, 3},
                      ColourCase{"\033[38;5;200m", kOtherColour, kDefaultColour},
                      ColourCase{"\033[38;2;1;2;3m", kOtherColour, kDefaultColour},
                      ColourCase{"\033[7;31;42m", 2, 1},
                      ColourCase{"\033[93;41m\033[0m", kDefaultColour, kDefaultColour}));

struct ColourPair {
  int console;
  int terminal;
};

std::ostream& operator<<(std::ostream& out, const ColourPair& c) {
  return out << "console_colour_" << c.console;
}

class ConsoleColour : public ::testing::TestWithParam<ColourPair> {};

// The two numberings swap the bits for red and blue and keep green and bright: 3 (011) becomes 6
// (110), and 9 (1001) becomes 12 (1100). Colours with both bits or neither, such as 10 and 15,
// stay the same.
TEST_P(ConsoleColour, MapsToTheTerminalsNumber) {
  EXPECT_EQ(terminal_colour(GetParam().console), GetParam().terminal)
      << "console colour " << GetParam().console;
}

// Black, blue, green, cyan, red, the bright ones and white.
INSTANTIATE_TEST_SUITE_P(Palette, ConsoleColour,
                         ::testing::Values(ColourPair{0, 0}, ColourPair{1, 4}, ColourPair{2, 2},
                                           ColourPair{3, 6}, ColourPair{4, 1}, ColourPair{6, 3},
                                           ColourPair{9, 12}, ColourPair{10, 10}, ColourPair{12, 9},
                                           ColourPair{14, 11}, ColourPair{15, 15}));

TEST(TerminalScreen, SequencesAndCharactersSplitAcrossFeeds) {
  // The pieces as a pseudo-terminal may hand them over: a colour sequence,
  // a three-byte character and a cursor move each cut in two.
  TerminalScreen screen(80, 24);
  // The block's three bytes come in three separate feeds, so a half-read character has to survive
  // more than one call.
  for (const char* piece : {"\033[3", "1;4", "4mA\xe2", "\x96", "\x93\033[2;", "5H~"}) {
    screen.feed(piece);
  }
  const Cell a = screen.cell(0, 0);
  const Cell block = screen.cell(1, 0);
  const Cell tilde = screen.cell(4, 1);
  EXPECT_EQ(a.text, "A");
  EXPECT_EQ(block.text, "\u2593");
  EXPECT_EQ(tilde.text, "~");
  // The tilde is printed after a cursor move, which must leave the colours set earlier as they
  // were.
  for (const Cell& cell : {a, block, tilde}) {
    EXPECT_EQ(cell.fg, 1);
    EXPECT_EQ(cell.bg, 4);
  }
}

TEST(TerminalScreen, CursorPositionAndVisibility) {
  TerminalScreen screen(80, 24);
  EXPECT_TRUE(screen.cursor().visible);
  screen.feed("\033[5;10HX\033[?25l");
  EXPECT_EQ(screen.cell(9, 4).text, "X");
  // The X lands in column 9 and pushes the cursor on to 10.
  EXPECT_EQ(screen.cursor().col, 10);
  EXPECT_EQ(screen.cursor().row, 4);
  EXPECT_FALSE(screen.cursor().visible);
  screen.feed("\r\n\033[?25h");
  EXPECT_EQ(screen.cursor().col, 0);
  EXPECT_EQ(screen.cursor().row, 5);
  EXPECT_TRUE(screen.cursor().visible);
}

TEST(TerminalScreen, PenIsWhatTheNextCharacterTakes) {
  TerminalScreen screen(80, 24);
  EXPECT_TRUE(screen.pen().is_default());
  screen.feed("\033[1;7;93;44m");
  const Pen set = screen.pen();
  // The pen keeps the colours as they were set, even with reverse on; only a cell reads back with
  // them swapped.
  EXPECT_EQ(set.fg, 11);
  EXPECT_EQ(set.bg, 4);
  EXPECT_TRUE(set.bold);
  EXPECT_TRUE(set.reverse);
  EXPECT_FALSE(set.is_default());
  screen.feed("\033[0m");
  EXPECT_TRUE(screen.pen().is_default());
}

TEST(TerminalScreen, RowsAndTextKeepBlanksDumpTrimsThem) {
  TerminalScreen screen(10, 3);
  // The literal is cut before the d because d is a hex digit and would be taken into the \x93
  // escape.
  screen.feed(
      "ab\r\n  \xe2\x96\x93"
      "d");
  EXPECT_EQ(screen.row(0), "ab        ");
  // The width counts columns, not bytes: three columns here are five bytes.
  EXPECT_EQ(screen.text(1, 1, 3), " \u2593d");
  EXPECT_EQ(screen.row(2), std::string(10, ' '));
  EXPECT_EQ(screen.dump(), "ab\n  \u2593d\n\n");
  EXPECT_THROW(screen.cell(10, 0), std::out_of_range);
  EXPECT_THROW(screen.cell(0, -1), std::out_of_range);
}

TEST(TerminalScreen, AnswersQueriesOnce) {
  TerminalScreen screen(80, 24);
  screen.feed("\033[3;4H\033[6n");
  // Taking the replies empties them, so an answer can't be sent to the program twice.
  EXPECT_EQ(screen.take_replies(), "\033[3;4R");
  EXPECT_EQ(screen.take_replies(), "");
  screen.feed("\033[c");
  const std::string da = screen.take_replies();
  EXPECT_EQ(da.rfind("\033[?", 0), 0u) << da.substr(1);
  EXPECT_EQ(da.back(), 'c');
}

TEST(TerminalScreen, CharactersToBeDrawnWideTakeTwoColumnsAndReadBackAsThemselves) {
  TerminalScreen screen(10, 3);
  screen.draw_wide(U"\u2593\u00a4");
  screen.feed("a\u2593\u00f8\xc2");  // the last character split between feeds
  screen.feed(
      "\xa4"
      "b\033[6n");
  EXPECT_EQ(screen.cell(0, 0).text, "a");
  EXPECT_EQ(screen.cell(1, 0).text, "\u2593");
  EXPECT_EQ(screen.cell(2, 0).text, "") << "its right half";
  EXPECT_EQ(screen.cell(3, 0).text, "\u00f8") << "not among them: one column";
  EXPECT_EQ(screen.cell(4, 0).text, "\u00a4");
  EXPECT_EQ(screen.cell(6, 0).text, "b");
  EXPECT_EQ(screen.take_replies(), "\033[1;8R") << "the cursor where the wide ones put it";
  screen.feed("\033[1;10H\u2593");
  EXPECT_EQ(screen.cell(0, 1).text, "\u2593") << "no room left in the row: wrapped";
}

TEST(TerminalScreen, ResizeChangesTheReadableArea) {
  TerminalScreen screen(10, 3);
  screen.resize(20, 5);
  EXPECT_EQ(screen.cols(), 20);
  EXPECT_EQ(screen.rows(), 5);
  // The last cell of the new size, outside the old 10 by 3 area in both directions.
  screen.feed("\033[5;20HZ");
  EXPECT_EQ(screen.cell(19, 4).text, "Z");
}

}  // namespace
}  // namespace e2e
