/*
 * Checks that text written to a std::ostream ends up in the cells of a screen buffer as a console
 * would place it. Characters pass from the stream through the stream buffer into the screen
 * buffer, which holds the cursor and the attribute they are written with. The tests move that
 * cursor or change that attribute directly between writes, then read cells and cursor back without
 * flushing. They cover plain bytes, control characters, wrapping at the right edge and scrolling
 * at the bottom.
 */
#include "emu/output_stream.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using emu::ScreenBuffer;

// Gives the stored bytes as they are, so a blank cell shows as a space and the string is as long
// as the row is wide.
std::string row(const ScreenBuffer& b, int y) {
  std::string s;
  for (int x = 0; x < b.width(); ++x) s += static_cast<char>(b.cell(x, y).ch);
  return s;
}

// The order of the members matters: the screen buffer is built first, then the stream buffer that
// refers to it, then the stream on top, and they are destroyed in reverse.
struct Stream {
  ScreenBuffer buffer;
  emu::OutputStreambuf buf{buffer};
  std::ostream out{&buf};
  explicit Stream(int w, int h) : buffer(w, h) {}
};

TEST(OutputStream, EachCharacterLandsAtOnceUnderTheCursorInTheCurrentAttribute) {
  Stream s(8, 3);
  s.buffer.set_cursor_position(2, 1);
  s.buffer.set_attribute(0x1E);
  s.out << 'a';
  // No flush: the cell must already hold it.
  EXPECT_EQ(s.buffer.cell(2, 1), (emu::Cell{'a', 0x1E}));
  EXPECT_EQ(s.buffer.cursor().x, 3);
  s.buffer.set_attribute(0x0C);
  s.out << "bc";
  EXPECT_EQ(row(s.buffer, 1), "  abc   ");
  EXPECT_EQ(s.buffer.cell(3, 1).attr, 0x0C);
  EXPECT_EQ(s.buffer.cell(2, 1).attr, 0x1E) << "cells keep the attribute they were written in";
}

TEST(OutputStream, BytesAboveOneTwentySevenAndBelowThirtyTwoAreStoredAsThemselves) {
  Stream s(8, 1);
  // Written as single characters, because a string literal would end at the 0. Each one takes a
  // cell, 0 included, so the cursor ends at 4.
  s.out << static_cast<char>(178) << static_cast<char>(16) << static_cast<char>(0)
        << static_cast<char>(255);
  EXPECT_EQ(s.buffer.cell(0, 0).ch, 178);
  EXPECT_EQ(s.buffer.cell(1, 0).ch, 16);
  EXPECT_EQ(s.buffer.cell(2, 0).ch, 0);
  EXPECT_EQ(s.buffer.cell(3, 0).ch, 255);
  EXPECT_EQ(s.buffer.cursor().x, 4);
}

// From column 2 of 4, w and x fill the row, and y and z go to columns 0 and 1 of the next.
TEST(OutputStream, WrapsAtTheRightEdgeToTheNextRow) {
  Stream s(4, 3);
  s.buffer.set_cursor_position(2, 0);
  s.out << "wxyz";
  EXPECT_EQ(row(s.buffer, 0), "  wx");
  EXPECT_EQ(row(s.buffer, 1), "yz  ");
  EXPECT_EQ(s.buffer.cursor().x, 2);
  EXPECT_EQ(s.buffer.cursor().y, 1);
}

// One cursor runs through all the steps: X leaves it at 2, CR and Y at 1, TAB takes it from 1 to
// 8, and LF from 9 to the start of row 1.
TEST(OutputStream, ControlCharacters) {
  Stream s(10, 3);
  s.out << "ab\bX";  // BS moves back without erasing; X overwrites b
  EXPECT_EQ(row(s.buffer, 0), "aX        ");
  s.out << "\rY";
  EXPECT_EQ(row(s.buffer, 0), "YX        ");
  s.out << "\a";
  EXPECT_EQ(s.buffer.cursor().x, 1) << "BEL leaves cells and cursor alone";
  s.out << "\tZ";
  EXPECT_EQ(s.buffer.cell(8, 0).ch, 'Z') << "TAB runs to the next multiple of eight";
  s.out << "\nQ";
  EXPECT_EQ(s.buffer.cell(0, 1).ch, 'Q') << "LF also returns to column 0";
  s.buffer.set_cursor_position(0, 2);
  s.out << "\b";
  EXPECT_EQ(s.buffer.cursor().x, 0);
  EXPECT_EQ(s.buffer.cursor().y, 2) << "BS stops at column 0";
}

// "de" leaves the cursor at (2, 1), the last row, so LF has no row to go to: row 0 is dropped,
// "de" moves up, and the fresh row takes the current attribute, not that of the old text.
TEST(OutputStream, NewlineOnTheLastRowScrollsTheBufferUp) {
  Stream s(3, 2);
  s.out << "abc";  // wraps to row 1
  s.out << "de";
  s.buffer.set_attribute(0x5F);
  s.out << "\n";
  EXPECT_EQ(row(s.buffer, 0), "de ");
  EXPECT_EQ(row(s.buffer, 1), "   ");
  EXPECT_EQ(s.buffer.cell(0, 1).attr, 0x5F);
  EXPECT_EQ(s.buffer.cursor().y, 1);
  EXPECT_EQ(s.buffer.cursor().x, 0);
}

// The scroll comes with the write itself, not with the next character: k, written at (1, 1), is
// already in row 0 when it is looked up.
TEST(OutputStream, WritingTheBottomRightCellScrolls) {
  Stream s(2, 2);
  s.buffer.set_cursor_position(1, 1);
  s.out << 'k';
  EXPECT_EQ(s.buffer.cell(1, 0).ch, 'k');
  EXPECT_EQ(s.buffer.cursor().x, 0);
  EXPECT_EQ(s.buffer.cursor().y, 1);
}

// A character in the last column moves the cursor to the next row at once;
// a control character that follows acts from there, not from the column
// just written.
struct AfterLastColumn {
  char control;
  int x, y;  // where the next character lands
};

// Printed as a number, since the control character itself would disturb the report.
void PrintTo(const AfterLastColumn& c, std::ostream* os) {
  *os << "control " << static_cast<int>(c.control);
}

class OutputStreamAfterLastColumn : public ::testing::TestWithParam<AfterLastColumn> {};

TEST_P(OutputStreamAfterLastColumn, ControlActsFromTheNextRow) {
  Stream s(10, 4);
  s.buffer.set_cursor_position(9, 0);
  s.out << 'a';
  EXPECT_EQ(s.buffer.cursor().x, 0);
  EXPECT_EQ(s.buffer.cursor().y, 1);
  s.out << GetParam().control << 'Z';
  EXPECT_EQ(s.buffer.cell(9, 0).ch, 'a') << "the last column keeps its character";
  EXPECT_EQ(s.buffer.cell(GetParam().x, GetParam().y).ch, 'Z');
  EXPECT_EQ(s.buffer.cursor().x, GetParam().x + 1);
  EXPECT_EQ(s.buffer.cursor().y, GetParam().y);
}

// All start from (0, 1), after the wrap. BS and CR are at column 0 already and BEL moves nothing,
// so Z lands there; LF goes on to row 2, and TAB to column 8.
INSTANTIATE_TEST_SUITE_P(Controls, OutputStreamAfterLastColumn,
                         ::testing::Values(AfterLastColumn{'\b', 0, 1}, AfterLastColumn{'\r', 0, 1},
                                           AfterLastColumn{'\n', 0, 2}, AfterLastColumn{'\t', 8, 1},
                                           AfterLastColumn{'\a', 0, 1}));

}  // namespace
