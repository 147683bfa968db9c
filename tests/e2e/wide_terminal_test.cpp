// The game in a terminal that draws glyphs of ambiguous width two columns
// wide (as xterm -cjk_width, VTE set to wide, mlterm in a CJK locale): the
// game learns so from the terminal's answer to its start-up probe and draws
// those glyphs as one-column stand-ins, so that the board stays aligned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/game_screen.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

using namespace game;

struct Wide {
  const char* name;
  std::u32string drawn_wide;  // by the terminal
  const Glyphs* shown;        // the board's glyphs on it
};

void PrintTo(const Wide& w, std::ostream* os) { *os << w.name; }

class WideTerminal : public ::testing::TestWithParam<Wide> {};

TEST_P(WideTerminal, TheBoardIsAlignedCellByCellAndTheGameEndsAsEverywhere) {
  const Wide& w = GetParam();
  PtySession s(GAME_BINARY, kCols, kRows);
  s.draw_wide(w.drawn_wide);
  ASSERT_TRUE(s.wait_until([&] { return board_shown(s.screen(), *w.shown); })) << s.screen().dump();
  const std::vector<std::string> problems = board_problems(s.screen(), {}, *w.shown);
  EXPECT_TRUE(problems.empty()) << problems.size() << " things wrong, the first:\n"
                                << first_of(problems) << s.screen().dump();
  ASSERT_TRUE(wait_for_play(s, *w.shown)) << s.screen().dump();
  // Steered, the yellow mover moves as a stand-in too: along its row, or
  // down its column where the board put an obstacle to its right (it
  // starts in the field's top left corner).
  const std::optional<Place> before = find_mover(s.screen(), kGeel, *w.shown);
  ASSERT_TRUE(before);
  const auto free = [&](int col, int row) {
    return s.screen().cell(col, row).text != w.shown->blok;
  };
  const bool right = free(before->col + 1, before->row);
  if (right || free(before->col, before->row + 1)) {
    s.type(right ? keys::kRight : keys::kDown);
    ASSERT_TRUE(s.wait_until([&] {
      const std::optional<Place> now = find_mover(s.screen(), kGeel, *w.shown);
      return now && (right ? now->col > before->col : now->row > before->row);
    })) << s.screen().dump();
  }

  s.type(keys::kEscape);
  ASSERT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); })) << s.screen().dump();
  EXPECT_TRUE(s.wait_exit(20s).exited_with(0)) << s.screen().dump();
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, WideTerminal,
                         ::testing::Values(
                             // Every glyph the board has, and the line drawing, two columns wide.
                             Wide{"AllWide", U"\u2593\u00a4\u00f8\u2500\u2502", &kStandIns},
                             // Only the mover's glyph: one is enough for the stand-ins.
                             Wide{"OneWide", U"\u00a4", &kStandIns},
                             // None: the board as it is, as on every other terminal.
                             Wide{"NoneWide", U"", &kAsTheyAre}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
