// The board after start-up, as a terminal shows it: the real game in an
// 80 × 32 terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness/game_screen.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

using namespace game;

// Runs the real game in a pseudo-terminal, compares the board it draws with the expected layout,
// then quits with Escape and checks the exit status, the cursor and the terminal modes.
TEST(Speelbord, FramesLegendObstaclesAndBonusesAsTheTerminalShowsThem) {
  PtySession s(GAME_BINARY, kCols, kRows);
  // ASSERT, since without a board the checks below would only report follow-on errors.
  ASSERT_TRUE(s.wait_until([&] { return board_shown(s.screen()); }))
      << s.screen().dump() << s.transcript().size() << " bytes of output";

  const TerminalScreen& screen = s.screen();
  const std::vector<std::string> problems = board_problems(screen);
  EXPECT_TRUE(problems.empty()) << problems.size() << " things wrong, the first:\n"
                                << first_of(problems) << screen.dump();

  s.type(keys::kEscape);
  // Cursor and modes are compared only after the exit, when the game has finished restoring them.
  const ExitStatus status = s.wait_exit(20s);
  EXPECT_TRUE(status.exited_with(0)) << status << "\n" << s.screen().dump();
  EXPECT_TRUE(s.screen().cursor().visible);
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");
}

}  // namespace
}  // namespace e2e
