#include "terminal/window_view.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "emu/console.h"

namespace {

struct Size {
  const char* what;
  int cols;
  int rows;
  bool too_small;
};

void PrintTo(const Size& s, std::ostream* os) { *os << s.what; }

class WindowSize : public ::testing::TestWithParam<Size> {};

// The board's smallest window has no notice; one column or row less has,
// on a row of its own below the view.
TEST_P(WindowSize, GivesTheLastRowToTheNoticeBelowTheBoardsSize) {
  const Size& s = GetParam();
  EXPECT_EQ(emu::terminal::too_small(s.cols, s.rows), s.too_small);
  EXPECT_EQ(emu::terminal::view_rows(s.cols, s.rows), s.too_small ? s.rows - 1 : s.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowSize,
    ::testing::Values(Size{"TheBoards", emu::kMinWidth, emu::kMinHeight, false},
                      Size{"OneColumnLess", emu::kMinWidth - 1, emu::kMinHeight, true},
                      Size{"OneRowLess", emu::kMinWidth, emu::kMinHeight - 1, true},
                      Size{"Larger", 200, 60, false}),
    [](const auto& info) { return std::string(info.param.what); });

// The notice leaves the last column alone: a long text is cut there, a
// short one filled out to it, in reverse video on the erased last row.
TEST(WindowNotice, FillsTheLastRowButItsLastColumn) {
  std::string cut;
  emu::terminal::append_notice(6, 4, "too small", cut);
  EXPECT_EQ(cut, "\0337\033[4H\033[0m\033[2K\033[7mtoo s\0338");
  std::string filled;
  emu::terminal::append_notice(6, 4, "ab", filled);
  EXPECT_EQ(filled, "\0337\033[4H\033[0m\033[2K\033[7mab   \0338");
}

}  // namespace
