/*
 * Small buffers are written to, filled, scrolled and read back, and their cells, cursor, dirty
 * flag and row versions are checked. Reads and fills treat the grid as one run of cells, row after
 * row, and report through their last argument how many they reached. Changes are signalled in two
 * ways: a dirty flag for the whole buffer, which the caller clears, and a version for each row,
 * which the caller compares with one it kept. Each test builds its own buffers, so no cell or
 * cursor state passes between tests.
 */
#include "emu/screen_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using emu::ScreenBuffer;

TEST(ScreenBuffer, StartsBlankGreyOnBlackWithVisibleCursorAtHome) {
  ScreenBuffer b(10, 4);
  EXPECT_EQ(b.width(), 10);
  EXPECT_EQ(b.height(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(b.cell(x, y), (emu::Cell{' ', 0x07}));
  EXPECT_EQ(b.cursor().x, 0);
  EXPECT_EQ(b.cursor().y, 0);
  EXPECT_TRUE(b.cursor().visible);
  EXPECT_EQ(b.attribute(), 0x07);
}

struct Outside {
  int x;
  int y;
  friend std::ostream& operator<<(std::ostream& o, const Outside& c) {
    return o << "(" << c.x << ", " << c.y << ")";
  }
};

class ScreenBufferOutside : public ::testing::TestWithParam<Outside> {};

// The cursor first goes to (3, 2), away from home, so that a refused move which reset it would
// show. The dirty flag is cleared after that move, which leaves only the refused calls to set it.
TEST_P(ScreenBufferOutside, EveryCallOnTheCellFailsAndChangesNothing) {
  ScreenBuffer b(10, 4);
  ASSERT_TRUE(b.set_cursor_position(3, 2));
  b.clear_dirty();
  const Outside at = GetParam();
  unsigned char ch = 'q';
  std::uint16_t attr = 0xABCD;
  // The odd starting values tell an untouched output from a written one: a refused read must bring
  // the count down from 99 to 0 but leave ch and attr alone.
  std::uint32_t n = 99;

  EXPECT_FALSE(b.set_cursor_position(at.x, at.y));
  EXPECT_FALSE(b.read_chars(at.x, at.y, 1, &ch, n));
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(b.read_attrs(at.x, at.y, 1, &attr, n));
  EXPECT_FALSE(b.fill_chars(at.x, at.y, 5, 'x', n));
  EXPECT_FALSE(b.fill_attrs(at.x, at.y, 5, 0x1F, n));

  EXPECT_EQ(ch, 'q');
  EXPECT_EQ(attr, 0xABCD);
  EXPECT_EQ(b.cursor().x, 3);
  EXPECT_EQ(b.cursor().y, 2);
  EXPECT_FALSE(b.dirty());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(b.cell(x, y), (emu::Cell{' ', 0x07}));
}

// Columns run from 0 to 9 and rows from 0 to 3, so 10 and 4 are the first values outside. Column
// 10 of row 0 must fail and not wrap to (0, 1). The far values are the ends of the signed 16-bit
// range.
INSTANTIATE_TEST_SUITE_P(Cells, ScreenBufferOutside,
                         ::testing::Values(Outside{-1, 0}, Outside{0, -1}, Outside{10, 0},
                                           Outside{0, 4}, Outside{10, 4}, Outside{-32768, 3},
                                           Outside{32767, 32767}));

TEST(ScreenBuffer, FillRunsRowAfterRowAndStopsAtTheEnd) {
  ScreenBuffer b(4, 3);
  std::uint32_t n = 0;
  // The start is cell 1 * 4 + 2 = 6 of 12, so 6 cells are left. A count too large is cut to that
  // and the call still succeeds.
  ASSERT_TRUE(b.fill_chars(2, 1, 100, '#', n));
  EXPECT_EQ(n, 6u);  // (2,1) (3,1) and the whole last row
  EXPECT_EQ(b.cell(1, 1).ch, ' ');
  EXPECT_EQ(b.cell(2, 1).ch, '#');
  EXPECT_EQ(b.cell(3, 1).ch, '#');
  EXPECT_EQ(b.cell(0, 2).ch, '#');
  EXPECT_EQ(b.cell(3, 2).ch, '#');

  // Two cells from the end of row 0 are (3, 0) and (0, 1); the next one, (1, 1), keeps its first
  // attribute.
  ASSERT_TRUE(b.fill_attrs(3, 0, 2, 0x4E, n));
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(b.cell(3, 0).attr, 0x4E);
  EXPECT_EQ(b.cell(0, 1).attr, 0x4E);
  EXPECT_EQ(b.cell(1, 1).attr, 0x07);
}

TEST(ScreenBuffer, ReadsGiveBackWhatWasWritten) {
  ScreenBuffer b(5, 2);
  b.set_attribute(0x1E);
  ASSERT_TRUE(b.set_cursor_position(4, 0));
  b.put_at_cursor(178);
  unsigned char chars[3] = {};
  std::uint16_t attrs[3] = {};
  std::uint32_t n = 0;
  // Three cells from (3, 0) cross the row end: (3, 0), the written (4, 0), then (0, 1).
  ASSERT_TRUE(b.read_chars(3, 0, 3, chars, n));
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(chars[0], ' ');
  EXPECT_EQ(chars[1], 178);
  EXPECT_EQ(chars[2], ' ');
  ASSERT_TRUE(b.read_attrs(4, 1, 3, attrs, n));
  EXPECT_EQ(n, 1u);  // the last cell of the buffer
  ASSERT_TRUE(b.read_attrs(4, 0, 1, attrs, n));
  EXPECT_EQ(attrs[0], 0x1E);
}

TEST(ScreenBuffer, CursorSizeMustBeOneToHundred) {
  ScreenBuffer b(5, 2);
  // A refused size must leave the visibility alone too, although the call asked to hide the
  // cursor.
  EXPECT_FALSE(b.set_cursor_info(0, false));
  EXPECT_FALSE(b.set_cursor_info(101, false));
  EXPECT_TRUE(b.cursor().visible);
  EXPECT_TRUE(b.set_cursor_info(100, false));
  EXPECT_EQ(b.cursor().size, 100u);
  EXPECT_FALSE(b.cursor().visible);
}

TEST(ScreenBuffer, ScrollMovesRowsUpAndBlanksTheLastInTheCurrentAttribute) {
  ScreenBuffer b(3, 2);
  b.set_cursor_position(1, 1);
  // The put comes before the attribute changes, so 0x2A can reach the new last row only through
  // the scroll.
  b.put_at_cursor('z');
  b.set_attribute(0x2A);
  b.scroll_up();
  EXPECT_EQ(b.cell(1, 0).ch, 'z');
  EXPECT_EQ(b.cell(1, 1), (emu::Cell{' ', 0x2A}));
}

TEST(ScreenBuffer, DirtyOnlyWhenTheVisiblePictureCanChange) {
  ScreenBuffer b(3, 2);
  b.clear_dirty();
  b.set_attribute(0x0F);
  EXPECT_FALSE(b.dirty()) << "the attribute alone changes no cell";
  // Hiding the cursor changes the picture. The flag is then cleared again, or the move that
  // follows could not be judged by itself.
  ASSERT_TRUE(b.set_cursor_info(25, false));
  EXPECT_TRUE(b.dirty());
  b.clear_dirty();
  ASSERT_TRUE(b.set_cursor_position(2, 1));
  EXPECT_FALSE(b.dirty()) << "a hidden cursor moving shows nothing";
  b.put_at_cursor('a');
  EXPECT_TRUE(b.dirty());
}

// Which rows each change reaches; the others keep their version.
struct RowChange {
  const char* what;
  // A plain function pointer, so the lambdas in the table can capture nothing.
  void (*change)(ScreenBuffer&);
  // In ascending order, since the result is gathered from the top row down and compared as a
  // whole.
  std::vector<int> rows;
};

TEST(ScreenBuffer, RowVersionsChangeWithTheRowsAChangeReaches) {
  const RowChange table[] = {
      {"a put", [](ScreenBuffer& b) { b.set_cursor_position(4, 2), b.put_at_cursor('x'); }, {2}},
      {"a fill over three rows",
       [](ScreenBuffer& b) {
         std::uint32_t n = 0;
         // Fourteen cells from column 8 of a row of ten: 2 in row 0, 10 in row 1 and 2 in row 2.
         b.fill_chars(8, 0, 14, '-', n);
       },
       {0, 1, 2}},
      {"an attribute fill to the end",
       [](ScreenBuffer& b) {
         std::uint32_t n = 0;
         b.fill_attrs(0, 3, 99, 0x1F, n);
       },
       {3}},
      {"a scroll", [](ScreenBuffer& b) { b.scroll_up(); }, {0, 1, 2, 3}},
      {"a cursor move", [](ScreenBuffer& b) { b.set_cursor_position(1, 1); }, {}},
      {"a fill outside",
       [](ScreenBuffer& b) {
         std::uint32_t n = 0;
         b.fill_chars(0, 4, 3, '-', n);
       },
       {}},
  };
  for (const RowChange& c : table) {
    ScreenBuffer b(10, 4);
    std::vector<std::uint64_t> before;
    // The versions are kept before the change and later compared only for being different; nothing
    // here relies on their growing.
    for (int y = 0; y < 4; ++y) before.push_back(b.row_version(y));
    c.change(b);
    std::vector<int> changed;
    for (int y = 0; y < 4; ++y)
      if (b.row_version(y) != before[static_cast<std::size_t>(y)]) changed.push_back(y);
    EXPECT_EQ(changed, c.rows) << c.what;
  }
}

// If each buffer counted for itself, the original and its copy would both step from the same
// number to the same next one, and a kept version would match rows with different contents.
TEST(ScreenBuffer, RowVersionsAreNeverHandedOutTwice) {
  ScreenBuffer a(4, 2);
  ScreenBuffer copy = a;
  a.put_at_cursor('a');
  copy.put_at_cursor('b');
  EXPECT_NE(a.row_version(0), copy.row_version(0)) << "a copy goes its own way";
  const ScreenBuffer fresh(4, 2);
  EXPECT_NE(fresh.row_version(0), a.row_version(0));
  EXPECT_NE(fresh.row_version(0), copy.row_version(0));
}

}  // namespace
