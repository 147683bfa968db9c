// The board after start-up, as a terminal shows it: the real game in an
// 80 × 32 terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/console_colour.h"
#include "e2e/pty_session.h"

namespace e2e {
namespace {

constexpr int kCols = 80;
constexpr int kRows = 32;
constexpr int kZwart = terminal_colour(0);
constexpr int kLichtgroen = terminal_colour(10);
constexpr int kWit = terminal_colour(15);
const std::string kBlok = "\u2593";
const std::string kTilde = "~";
const std::string kBlank = " ";

struct Box {
  int left, top, right, bottom;

  bool contains(int col, int row) const {
    return col >= left && col <= right && row >= top && row <= bottom;
  }
  bool on_frame(int col, int row) const {
    return contains(col, row) && (col == left || col == right || row == top || row == bottom);
  }
};

constexpr Box kLegende{5, 3, 65, 8};
constexpr Box kSpeelveld{10, 12, 60, 30};
constexpr int kLegendeColumn = 8;
const std::vector<std::string> kLegendeRegels = {
    "Legende:",
    "   beweeg het ventje dmv de pijltjestoetsen",
    "   laat het stilstaan dmv de spatiebalk",
    "   stop het spel met escape",
};

int count_inside(const TerminalScreen& screen, const Box& box, const std::string& glyph) {
  int n = 0;
  for (int row = box.top + 1; row < box.bottom; ++row) {
    for (int col = box.left + 1; col < box.right; ++col) n += screen.cell(col, row).text == glyph;
  }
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

bool board_drawn(const TerminalScreen& screen) {
  return frame_complete(screen, kLegende) && frame_complete(screen, kSpeelveld) &&
         count_inside(screen, kSpeelveld, kBlok) == 30 &&
         count_inside(screen, kSpeelveld, kTilde) == 15;
}

// The character and colours each cell must show; blanks only by their background.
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

std::string describe(int col, int row, const Cell& cell) {
  return "(" + std::to_string(col) + ", " + std::to_string(row) + ") shows '" + cell.text + "' " +
         std::to_string(cell.fg) + " on " + std::to_string(cell.bg);
}

void check(bool ok, int col, int row, const Cell& cell, const std::string& wanted,
           std::vector<std::string>& problems) {
  if (!ok) problems.push_back(describe(col, row, cell) + ", wanted " + wanted);
}

void check_cell(const Expected& want, int col, int row, const Cell& cell,
                std::vector<std::string>& problems) {
  const bool ok =
      cell.text == want.text && cell.bg == want.bg && (want.text == kBlank || cell.fg == want.fg);
  check(ok, col, row, cell,
        "'" + want.text + "' " + std::to_string(want.fg) + " on " + std::to_string(want.bg),
        problems);
}

std::string first_problems(const std::vector<std::string>& problems) {
  std::string out;
  for (std::size_t i = 0; i < problems.size() && i < 20; ++i) out += problems[i] + "\n";
  return out;
}

// Waits for the renderer of the emulated console: until it mirrors the
// screen buffer into the terminal, the game shows nothing here.
TEST(Speelbord, DISABLED_FramesLegendObstaclesAndBonusesAsTheTerminalShowsThem) {
  PtySession s(GAME_BINARY, kCols, kRows);
  ASSERT_TRUE(s.wait_until([&] { return board_drawn(s.screen()); }))
      << s.screen().dump() << s.transcript().size() << " bytes of output";

  const TerminalScreen& screen = s.screen();
  std::vector<std::string> problems;
  int blokken = 0;
  int bonussen = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const Cell cell = screen.cell(col, row);
      if (kLegende.on_frame(col, row) || kSpeelveld.on_frame(col, row)) {
        check_cell({kBlok, kWit, kZwart}, col, row, cell, problems);
      } else if (kLegende.contains(col, row)) {
        check_cell(legend_cell(col, row), col, row, cell, problems);
      } else if (kSpeelveld.contains(col, row) && cell.text == kBlok) {
        ++blokken;
        check_cell({kBlok, kWit, kZwart}, col, row, cell, problems);
      } else if (kSpeelveld.contains(col, row) && cell.text == kTilde) {
        ++bonussen;
        check_cell({kTilde, kLichtgroen, kZwart}, col, row, cell, problems);
      } else {
        check_cell({kBlank, kWit, kZwart}, col, row, cell, problems);
      }
    }
  }
  EXPECT_EQ(blokken, 30);
  EXPECT_EQ(bonussen, 15);
  EXPECT_TRUE(problems.empty()) << problems.size() << " cells wrong, the first:\n"
                                << first_problems(problems) << screen.dump();

  s.type(keys::kEscape);
  EXPECT_TRUE(s.wait_exit(20s).exited_with(0)) << s.wait_exit();
  EXPECT_TRUE(s.screen().cursor().visible);
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");
}

}  // namespace
}  // namespace e2e
