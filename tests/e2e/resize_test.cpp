// The window resized while the game runs: the game goes on unaffected, and
// the next frame shows the full picture at the new size, with nothing left
// of what the terminal showed before. A window too small for the board
// shows what fits and a notice on its last row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/game_screen.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

using namespace game;

const std::string kNotice = "Venster te klein: vergroot tot 66 x 31";

bool blank(const Cell& c) { return c.text == " " && !c.reverse; }

// The part of the board that fits, above the notice when the window is too
// small, and blanks right of and below the board when it is larger. Says
// what is wrong, or nothing.
std::string compare(const TerminalScreen& screen, const Picture& board) {
  const int board_rows = static_cast<int>(board.size());
  const int board_cols = static_cast<int>(board[0].size());
  const bool small = screen.cols() < 66 || screen.rows() < 31;
  const int view_rows = small ? screen.rows() - 1 : screen.rows();
  for (int row = 0; row < view_rows; ++row) {
    for (int col = 0; col < screen.cols(); ++col) {
      const Cell got = screen.cell(col, row);
      const bool on_board = row < board_rows && col < board_cols;
      const bool right =
          on_board ? looks_the_same(
                         got, board[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)])
                   : blank(got);
      if (!right) {
        const Cell want =
            on_board ? board[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] : Cell{};
        return "cell (" + std::to_string(col) + ", " + std::to_string(row) + ") shows '" +
               got.text + "' " + std::to_string(got.fg) + "/" + std::to_string(got.bg) +
               (got.reverse ? " reverse" : "") + ", not '" + want.text + "' " +
               std::to_string(want.fg) + "/" + std::to_string(want.bg);
      }
    }
  }
  if (!small) return "";
  const int last = screen.rows() - 1;
  const std::string text = kNotice.substr(0, static_cast<std::size_t>(screen.cols() - 1));
  if (screen.text(0, last, static_cast<int>(text.size())) != text)
    return "notice: " + screen.row(last);
  for (int col = 0; col < screen.cols() - 1; ++col)
    if (!screen.cell(col, last).reverse) return "notice not in reverse video";
  return "";
}

// Junk all over the terminal's screen, as if another program had drawn
// there: whatever the game does not repaint shows it.
void scribble(PtySession& s) {
  const TerminalScreen& screen = s.screen();
  s.show("\033[H\033[41;97m" +
         std::string(static_cast<std::size_t>(screen.cols() * screen.rows()), '#') + "\033[0m");
}

TEST(Resize, TheWindowShowsTheFullPictureAtEachSizeAndANoticeWhileTooSmall) {
  PtySession s(GAME_BINARY, kCols, kRows);
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  s.type(" 3");  // both stand still: the picture stays as it is
  s.run_for(std::chrono::milliseconds(400));
  const Picture board = picture_of(s.screen());

  struct Size {
    int cols, rows;
  };
  for (const Size size : {Size{50, 20}, Size{100, 40}, Size{30, 8}, Size{kCols, kRows}}) {
    SCOPED_TRACE(std::to_string(size.cols) + " x " + std::to_string(size.rows));
    scribble(s);
    s.resize(size.cols, size.rows);
    std::string wrong;
    EXPECT_TRUE(s.wait_until([&] { return (wrong = compare(s.screen(), board)).empty(); }, 5s))
        << wrong << "\n"
        << s.screen().dump();
  }

  // The game went on all along: a mover still steers, towards a cell with no
  // obstacle (the board is random: one may stand beside a start cell).
  struct Step {
    Start start;
    const char* key;
    int dx, dy;
  };
  const Step steps[] = {{kStarts[0], keys::kRight, 1, 0}, {kStarts[0], keys::kDown, 0, 1},
                        {kStarts[1], "f", 1, 0},          {kStarts[1], "c", 0, 1},
                        {kStarts[1], "s", -1, 0},         {kStarts[1], "e", 0, -1}};
  const Step* free_step = nullptr;
  for (const Step& step : steps) {
    if (s.screen().cell(step.start.col + step.dx, step.start.row + step.dy).text != kBlok) {
      free_step = &step;
      break;
    }
  }
  ASSERT_NE(free_step, nullptr) << "both movers walled in\n" << s.screen().dump();
  const Start start = free_step->start;
  const Cell before = s.screen().cell(start.col, start.row);
  s.type(free_step->key);
  EXPECT_TRUE(s.wait_until([&] { return s.screen().cell(start.col, start.row) != before; }))
      << s.screen().dump();
  s.type(keys::kEscape);
  ASSERT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); })) << s.screen().dump();
  EXPECT_TRUE(s.wait_exit().exited_with(0));
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");
}

TEST(Resize, ATooSmallWindowFromTheStartShowsTheNoticeUntilItGrows) {
  PtySession s(GAME_BINARY, 40, 12);
  ASSERT_TRUE(s.wait_until([&] { return s.screen().row(11).find(kNotice) == 0; }))
      << s.screen().dump();
  EXPECT_TRUE(s.screen().cell(0, 11).reverse);
  // The legend's top left corner is in view.
  EXPECT_EQ(s.screen().cell(5, 3).text, kBlok);

  s.resize(kCols, kRows);
  // The field's bottom right corner comes into view, and the notice goes.
  EXPECT_TRUE(s.wait_until([&] {
    return s.screen().cell(kSpeelveld.right, kSpeelveld.bottom).text == kBlok &&
           s.screen().row(11).find_first_not_of(' ') == std::string::npos;
  })) << s.screen().dump();
  s.type(keys::kEscape);
  ASSERT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); })) << s.screen().dump();
  EXPECT_TRUE(s.wait_exit().exited_with(0));
  EXPECT_TRUE(s.screen().cursor().visible);
}

}  // namespace
}  // namespace e2e
