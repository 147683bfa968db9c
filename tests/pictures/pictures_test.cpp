// The pictures in doc/ against a fresh run of the game: the closing screen
// the same in every cell, the board the same in all but where the set-up
// happened to put the obstacles and bonuses: frames, legend, movers, the
// glyphs and colours used, and the picture's size and font.
//
// VERSIE4_GAME names the game to run (an installed one, say); without it the
// game of this build runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "harness/game_screen.h"
#include "harness/pty_session.h"
#include "harness/read_file.h"
#include "pictures/shots.h"
#include "pictures/svg.h"

namespace pictures {
namespace {

using namespace e2e::game;

const char* const kRemake = "make them again: cmake --build --preset default --target pictures";

std::string game() {
  const char* chosen = std::getenv("VERSIE4_GAME");
  return chosen && *chosen ? chosen : GAME_BINARY;
}

std::string committed(const std::string& name) {
  return e2e::read_file(std::string(PICTURES_DIR) + "/" + name);
}

bool random_cell(int col, int row) {
  if (!kSpeelveld.inside(col, row)) return false;
  for (const Start& start : kStarts)
    if (start.col == col && start.row == row) return false;
  return true;
}

std::string describe(const Look& look) {
  return "'" + look.text + "' " + (look.fill.empty() ? "-" : look.fill) + " on " + look.background;
}

// Where the two boards differ outside the random cells, and the looks that
// only one of them has inside; empty when they match.
std::string board_differences(const Looks& want, const Looks& got) {
  if (want.size() != got.size() || want.empty() || want[0].size() != got[0].size())
    return "the pictures differ in size";
  std::string out;
  std::set<Look> want_inside, got_inside;
  for (std::size_t row = 0; row < want.size(); ++row) {
    for (std::size_t col = 0; col < want[row].size(); ++col) {
      const Look& w = want[row][col];
      const Look& g = got[row][col];
      if (random_cell(static_cast<int>(col), static_cast<int>(row))) {
        want_inside.insert(w);
        got_inside.insert(g);
      } else if (w != g) {
        out += "(" + std::to_string(col) + ", " + std::to_string(row) + "): " + describe(g) +
               ", the picture has " + describe(w) + "\n";
      }
    }
  }
  for (const Look& look : want_inside)
    if (!got_inside.count(look)) out += "the run's field shows no " + describe(look) + "\n";
  for (const Look& look : got_inside)
    if (!want_inside.count(look)) out += "the picture's field has no " + describe(look) + "\n";
  return out;
}

// The set-up's 30 obstacles and 15 bonuses, but for one under each mover.
std::string completeness(const Looks& board) {
  int blocks = 0, bonuses = 0;
  for (int row = kSpeelveld.top + 1; row < kSpeelveld.bottom; ++row)
    for (int col = kSpeelveld.left + 1; col < kSpeelveld.right; ++col) {
      const std::string& text =
          board[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].text;
      blocks += text == kBlok;
      bonuses += text == kTilde;
    }
  const bool complete = blocks <= 30 && bonuses <= 15 && blocks + bonuses >= 45 - 2;
  return complete ? ""
                  : std::to_string(blocks) + " obstacles and " + std::to_string(bonuses) +
                        " bonuses on the field";
}

class Pictures : public testing::Test {
 protected:
  void SetUp() override {
    session_.emplace(game(), kCols, kRows);
    std::string problem;
    shots_ = shoot(*session_, problem);
    ASSERT_TRUE(shots_) << game() << ": " << problem;
  }
  std::optional<e2e::PtySession> session_;
  std::optional<Shots> shots_;
};

TEST_F(Pictures, TheBoardMatchesARunInAllButThePlacement) {
  const std::string want = committed("board.svg");
  ASSERT_FALSE(want.empty()) << "no " << PICTURES_DIR << "/board.svg; " << kRemake;
  const std::string got = to_svg(shots_->board);
  EXPECT_EQ(svg_prologue(want), svg_prologue(got)) << kRemake;
  const Looks fresh = read_svg(got);
  EXPECT_EQ(completeness(fresh), "") << game();
  EXPECT_EQ(completeness(read_svg(want)), "") << "board.svg; " << kRemake;
  EXPECT_EQ(board_differences(read_svg(want), fresh), "") << kRemake;
}

TEST_F(Pictures, TheClosingScreenMatchesARunInEveryCell) {
  const std::string want = committed("closing.svg");
  ASSERT_FALSE(want.empty()) << "no " << PICTURES_DIR << "/closing.svg; " << kRemake;
  EXPECT_EQ(want, to_svg(shots_->closing)) << kRemake;
  const e2e::ExitStatus status = session_->wait_exit(std::chrono::seconds(20));
  EXPECT_TRUE(status.exited_with(0)) << status;
  EXPECT_TRUE(session_->screen().cursor().visible);
  EXPECT_EQ(e2e::describe_difference(session_->modes_before(), session_->modes_now()), "");
}

}  // namespace
}  // namespace pictures
