// The board after start-up, as a terminal shows it: the real game in an
// 80 × 32 terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/game_screen.h"
#include "e2e/pty_session.h"

namespace e2e {
namespace {

using namespace game;

constexpr int kBlokken = 30;
constexpr int kBonussen = 15;

constexpr int kLegendeColumn = 8;
const std::vector<std::string> kLegendeRegels = {
    "Legende:",
    "   beweeg het ventje dmv de pijltjestoetsen",
    "   laat het stilstaan dmv de spatiebalk",
    "   stop het spel met escape",
};

// Right after the set-up each mover blinks at its start cell, over whatever
// the set-up placed there; the terminal first shows the board with the
// first mover already on it.
bool shows_mover(const TerminalScreen& screen, const Start& start) {
  const Cell cell = screen.cell(start.col, start.row);
  return (cell.text == kSchild || cell.text == kSchildpad) && cell.fg == start.kleur &&
         cell.bg == kZwart;
}

int movers_shown(const TerminalScreen& screen) {
  int n = 0;
  for (const Start& start : kStarts) n += shows_mover(screen, start);
  return n;
}

bool frame_complete(const TerminalScreen& screen, const Box& box) {
  for (int row = box.top; row <= box.bottom; ++row) {
    for (int col = box.left; col <= box.right; ++col) {
      if (box.on_frame(col, row) && screen.cell(col, row).text != kBlok) return false;
    }
  }
  return true;
}

// Both frames and every placed item are on the terminal, but for those a
// mover hides.
bool board_shown(const TerminalScreen& screen) {
  return frame_complete(screen, kLegende) && frame_complete(screen, kSpeelveld) &&
         count_inside(screen, kSpeelveld, kBlok) + count_inside(screen, kSpeelveld, kTilde) +
                 movers_shown(screen) >=
             kBlokken + kBonussen;
}

// The character and colours a cell must show; a blank only by its background.
struct Expected {
  std::string text;
  int fg;
  int bg;
};

Expected legend_cell(int col, int row) {
  const std::string& line = kLegendeRegels[static_cast<std::size_t>(row - kLegende.top - 1)];
  const int i = col - kLegendeColumn;
  if (i >= 0 && i < static_cast<int>(line.size())) {
    return {std::string(1, line[static_cast<std::size_t>(i)]), kWit, kZwart};
  }
  return {kBlank, kWit, kZwart};
}

Expected field_cell(const Cell& cell) {
  if (cell.text == kBlok) return {kBlok, kWit, kZwart};
  if (cell.text == kTilde) return {kTilde, kLichtgroen, kZwart};
  return {kBlank, kWit, kZwart};
}

std::string describe(const Cell& cell) {
  return "'" + cell.text + "' " + std::to_string(cell.fg) + " on " + std::to_string(cell.bg);
}

bool matches(const Expected& want, const Cell& cell) {
  return cell.text == want.text && cell.bg == want.bg &&
         (want.text == kBlank || cell.fg == want.fg);
}

// Every cell of the screen against the layout; one line per wrong cell.
std::vector<std::string> layout_problems(const TerminalScreen& screen) {
  std::vector<std::string> problems;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const Cell cell = screen.cell(col, row);
      Expected want{kBlank, kWit, kZwart};
      if (kLegende.on_frame(col, row) || kSpeelveld.on_frame(col, row)) {
        want = {kBlok, kWit, kZwart};
      } else if (kLegende.inside(col, row)) {
        want = legend_cell(col, row);
      } else if (kSpeelveld.inside(col, row)) {
        want = field_cell(cell);
      }
      const bool mover = std::any_of(kStarts.begin(), kStarts.end(), [&](const Start& s) {
        return s.col == col && s.row == row && shows_mover(screen, s);
      });
      if (!mover && !matches(want, cell)) {
        problems.push_back("(" + std::to_string(col) + ", " + std::to_string(row) + ") shows " +
                           describe(cell) + ", wanted '" + want.text + "' " +
                           std::to_string(want.fg) + " on " + std::to_string(want.bg));
      }
    }
  }
  return problems;
}

std::string first_of(const std::vector<std::string>& problems) {
  std::string out;
  for (std::size_t i = 0; i < problems.size() && i < 20; ++i) out += problems[i] + "\n";
  return out;
}

TEST(Speelbord, FramesLegendObstaclesAndBonusesAsTheTerminalShowsThem) {
  PtySession s(GAME_BINARY, kCols, kRows);
  ASSERT_TRUE(s.wait_until([&] { return board_shown(s.screen()); }))
      << s.screen().dump() << s.transcript().size() << " bytes of output";

  const TerminalScreen& screen = s.screen();
  const std::vector<std::string> problems = layout_problems(screen);
  EXPECT_TRUE(problems.empty()) << problems.size() << " cells wrong, the first:\n"
                                << first_of(problems) << screen.dump();
  // A mover may hide one item on its start cell; no other item is missing.
  const int blokken = count_inside(screen, kSpeelveld, kBlok);
  const int bonussen = count_inside(screen, kSpeelveld, kTilde);
  EXPECT_LE(blokken, kBlokken);
  EXPECT_LE(bonussen, kBonussen);
  EXPECT_GE(blokken + bonussen, kBlokken + kBonussen - movers_shown(screen)) << screen.dump();

  s.type(keys::kEscape);
  const ExitStatus status = s.wait_exit(20s);
  EXPECT_TRUE(status.exited_with(0)) << status << "\n" << s.screen().dump();
  EXPECT_TRUE(s.screen().cursor().visible);
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");
}

}  // namespace
}  // namespace e2e
