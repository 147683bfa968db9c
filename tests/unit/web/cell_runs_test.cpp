/*
 * Checks how a screen is turned into runs of changed cells for the page. CellRuns remembers the
 * frame it last compared: diff() gives what differs from it, as runs within one row and one
 * attribute, and a new size or forget() makes the whole screen count as changed. The cursor is
 * followed separately by cursor_changed(), and encode() turns runs into bytes, taking the
 * characters from the screen. The last test plays the page's part on random frames.
 */
#include "web/cell_runs.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using emu::Cell;
using emu::ScreenBuffer;
using emu::web::CellRun;
using emu::web::CellRuns;

void put(ScreenBuffer& screen, int x, int y, unsigned char ch, std::uint16_t attr) {
  std::uint32_t count = 0;
  screen.fill_chars(x, y, 1, ch, count);
  screen.fill_attrs(x, y, 1, attr, count);
}

// A call moves the remembered frame on, so a second call on an unchanged screen gives nothing.
std::vector<CellRun> frame(CellRuns& runs, const ScreenBuffer& screen) {
  std::vector<CellRun> out;
  runs.diff(screen, out);
  return out;
}

TEST(CellRuns, FirstFrameHasEveryCellInRunsOfOneAttributePerRow) {
  ScreenBuffer screen(6, 3);
  put(screen, 2, 1, 'a', 0x0e);
  put(screen, 3, 1, 'b', 0x0e);
  put(screen, 5, 1, 'c', 0x0c);
  CellRuns runs;
  // A run is x, y, length and attribute. Row 1 splits into four, at 2, 4 and 5, where the
  // attribute changes; a and b share a run because differing characters do not end one.
  const std::vector<CellRun> expected = {
      {0, 0, 6, 0x07}, {0, 1, 2, 0x07}, {2, 1, 2, 0x0e},
      {4, 1, 1, 0x07}, {5, 1, 1, 0x0c}, {0, 2, 6, 0x07},
  };
  EXPECT_EQ(frame(runs, screen), expected);
  EXPECT_TRUE(frame(runs, screen).empty()) << "nothing changed since";
}

struct ChangeCase {
  const char* name;
  std::vector<Cell> row;  // row 1 of a 5-wide buffer, after the first frame
  std::vector<CellRun> runs;
};

TEST(CellRuns, LaterFramesHaveOnlyTheChangedCells) {
  const Cell blank{};
  const Cell a{'a', 0x0e};
  const Cell b{'b', 0x0e};
  const Cell red{'a', 0x0c};
  const ChangeCase cases[] = {
      {"one cell", {blank, a, blank, blank, blank}, {{1, 1, 1, 0x0e}}},
      {"neighbours in one colour make one run", {blank, a, b, blank, blank}, {{1, 1, 2, 0x0e}}},
      {"another colour starts a run",
       {blank, a, red, blank, blank},
       {{1, 1, 1, 0x0e}, {2, 1, 1, 0x0c}}},
      {"an unchanged cell between splits the run",
       {a, blank, b, blank, blank},
       {{0, 1, 1, 0x0e}, {2, 1, 1, 0x0e}}},
      {"only the colour changed", {blank, blank, blank, Cell{' ', 0x70}, blank}, {{3, 1, 1, 0x70}}},
      {"the row's ends", {a, blank, blank, blank, red}, {{0, 1, 1, 0x0e}, {4, 1, 1, 0x0c}}},
      {"written again as it was", {blank, blank, blank, blank, blank}, {}},
  };
  for (const ChangeCase& c : cases) {
    ScreenBuffer screen(5, 3);
    CellRuns runs;
    // The first frame makes the blank cells the known state, so its runs are dropped. Writing a
    // blank over a blank afterwards must then give no run.
    frame(runs, screen);
    for (int x = 0; x < 5; ++x) put(screen, x, 1, c.row[x].ch, c.row[x].attr);
    EXPECT_EQ(frame(runs, screen), c.runs) << c.name;
  }
}

TEST(CellRuns, AnotherSizeOrForgettingDrawsEverythingAgain) {
  CellRuns runs;
  ScreenBuffer small(4, 2);
  frame(runs, small);
  ScreenBuffer larger(5, 3);
  // Three runs, one for each row of the new size, since the attribute is the same throughout.
  EXPECT_EQ(frame(runs, larger).size(), 3u);
  frame(runs, larger);
  runs.forget();
  const std::vector<CellRun> all = {{0, 0, 5, 0x07}, {0, 1, 5, 0x07}, {0, 2, 5, 0x07}};
  EXPECT_EQ(frame(runs, larger), all);
}

TEST(CellRuns, CursorChangesAreToldOnce) {
  ScreenBuffer screen(5, 3);
  CellRuns runs;
  EXPECT_TRUE(runs.cursor_changed(screen)) << "the first frame";
  EXPECT_FALSE(runs.cursor_changed(screen));
  screen.set_cursor_position(2, 1);
  EXPECT_TRUE(runs.cursor_changed(screen));
  EXPECT_FALSE(runs.cursor_changed(screen));
  screen.set_cursor_info(25, false);
  EXPECT_TRUE(runs.cursor_changed(screen));
  screen.set_cursor_info(100, false);
  EXPECT_TRUE(runs.cursor_changed(screen));
  runs.forget();
  EXPECT_TRUE(runs.cursor_changed(screen));
}

TEST(CellRuns, EncodedAsThePageReadsThem) {
  ScreenBuffer screen(300, 2);
  put(screen, 258, 1, 178, 0x1f);
  put(screen, 259, 1, 126, 0x1f);
  const std::vector<CellRun> runs = {{258, 1, 2, 0x11f}};
  std::vector<unsigned char> out = {9};
  emu::web::encode(screen, runs, out);
  // After the 9 already there, which encode() must keep, come x, y and length in two bytes each,
  // low byte first: 258 is 2, 1. Of the attribute 0x11f the low byte 0x1f remains, and the two
  // characters follow, read from the screen.
  const std::vector<unsigned char> expected = {9, 2, 1, 1, 0, 2, 0, 0x1f, 178, 126};
  EXPECT_EQ(out, expected);
}

// Random frames of random writes: the runs, applied to a grid as the page
// applies them, always give back the buffer, and never name a cell twice.
TEST(CellRuns, AppliedRunsAlwaysGiveTheBuffer) {
  std::mt19937 random(17);
  ScreenBuffer screen(80, 32);
  CellRuns runs;
  // Cells of 0, 0 differ from blanks, so a cell that the first frame left out would be noticed.
  std::vector<Cell> page(80 * 32, Cell{0, 0});
  for (int f = 0; f < 400; ++f) {
    const int writes = static_cast<int>(random() % 12);
    for (int w = 0; w < writes; ++w) {
      const int x = static_cast<int>(random() % 80);
      const int y = static_cast<int>(random() % 32);
      const int n = 1 + static_cast<int>(random() % 6);
      for (int i = 0; i < n && x + i < 80; ++i)
        put(screen, x + i, y, static_cast<unsigned char>("ab~ "[random() % 4]),
            static_cast<std::uint16_t>(random() % 3 == 0 ? 0x0a : 0x0f));
    }
    // Scrolling moves whole rows at once, in frames 0, 97, 194, 291 and 388, so diff() also meets
    // changes far larger than the few writes make.
    if (f % 97 == 0) screen.scroll_up();
    std::vector<CellRun> changes;
    runs.diff(screen, changes);
    std::vector<bool> named(80 * 32, false);
    for (const CellRun& r : changes) {
      ASSERT_GT(r.length, 0);
      for (int x = r.x; x < r.x + r.length; ++x) {
        const std::size_t i = static_cast<std::size_t>(r.y * 80 + x);
        ASSERT_FALSE(named[i]) << "frame " << f << " names (" << x << ", " << r.y << ") twice";
        named[i] = true;
        ASSERT_EQ(screen.cell(x, r.y).attr, r.attr);
        page[i] = screen.cell(x, r.y);
      }
    }
    // The whole grid is compared, not just the named cells, so a change that no run told of fails
    // here.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 80; ++x)
        ASSERT_EQ(page[static_cast<std::size_t>(y * 80 + x)], screen.cell(x, y))
            << "frame " << f << " at (" << x << ", " << y << ")";
  }
}

}  // namespace
