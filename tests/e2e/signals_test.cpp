// Signals that end or stop the game while it runs in a terminal: whenever
// they come, the terminal is given back as it was found and the game ends
// with the signal's own status; after a stop and a continue the game goes
// on, repainted in full.
#include <gtest/gtest.h>
#include <termios.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "e2e/game_screen.h"
#include "e2e/pty_session.h"

namespace e2e {
namespace {

using namespace game;

enum class Moment { kBlinks, kPlay, kClosing };

struct SignalCase {
  const char* name;
  int signal;
  Moment moment;
  const char* typed;  // the key that makes the terminal send it; null: sent directly
};

std::ostream& operator<<(std::ostream& o, const SignalCase& c) { return o << c.name; }

bool first_mover_blinks(const TerminalScreen& screen) {
  const Cell c = screen.cell(kStarts[0].col, kStarts[0].row);
  return c.text == kSchild && c.fg == kGeel;
}

// Waits for the moment, and then a random while into it: the blinks last
// two seconds from the first one on, the closing pause two seconds.
bool reach(PtySession& s, Moment moment, std::mt19937& random) {
  const auto within = [&](int ms) { return std::chrono::milliseconds(random() % ms); };
  switch (moment) {
    case Moment::kBlinks:
      if (!s.wait_until([&] { return first_mover_blinks(s.screen()); })) return false;
      s.run_for(within(1500));
      break;
    case Moment::kPlay:
      if (!wait_for_play(s)) return false;
      s.type(keys::kRight);
      s.run_for(std::chrono::milliseconds(200) + within(800));
      break;
    case Moment::kClosing:
      if (!s.wait_until([&] { return first_mover_blinks(s.screen()); })) return false;
      s.type(keys::kEscape);  // taken after the blinks
      if (!s.wait_until([&] { return closing_shown(s.screen()); })) return false;
      s.run_for(within(1500));
      break;
  }
  return s.running();
}

// The terminal as the user gets it back: modes as before, cursor shown,
// colours reset, and the cursor at the start of a row with nothing drawn
// from there down.
void expect_given_back(const PtySession& s) {
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");
  const TerminalScreen& screen = s.screen();
  const Cursor cursor = screen.cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_TRUE(screen.pen().is_default());
  EXPECT_EQ(cursor.col, 0);
  for (int row = cursor.row; row < screen.rows(); ++row)
    EXPECT_EQ(screen.row(row).find_first_not_of(' '), std::string::npos)
        << "the cursor on row " << cursor.row << " is not below the picture\n"
        << screen.dump();
}

class GameSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(GameSignal, EndsTheGameWithTheSignalsStatusAndGivesTheTerminalBack) {
  const SignalCase& c = GetParam();
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  PtySession s(GAME_BINARY, kCols, kRows);
  ASSERT_TRUE(reach(s, c.moment, random)) << s.screen().dump();
  if (c.typed) {
    s.type(c.typed);
  } else {
    s.send_signal(c.signal);
  }
  const ExitStatus status = s.wait_exit();
  EXPECT_TRUE(status.killed_by(c.signal)) << status << "\n" << s.screen().dump();
  expect_given_back(s);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, GameSignal,
    ::testing::Values(SignalCase{"IntDuringBlinks", SIGINT, Moment::kBlinks, nullptr},
                      SignalCase{"IntDuringPlay", SIGINT, Moment::kPlay, nullptr},
                      SignalCase{"IntDuringClosing", SIGINT, Moment::kClosing, nullptr},
                      SignalCase{"CtrlCDuringPlay", SIGINT, Moment::kPlay, keys::kCtrlC},
                      SignalCase{"TermDuringBlinks", SIGTERM, Moment::kBlinks, nullptr},
                      SignalCase{"TermDuringPlay", SIGTERM, Moment::kPlay, nullptr},
                      SignalCase{"TermDuringClosing", SIGTERM, Moment::kClosing, nullptr},
                      SignalCase{"HupDuringBlinks", SIGHUP, Moment::kBlinks, nullptr},
                      SignalCase{"HupDuringPlay", SIGHUP, Moment::kPlay, nullptr},
                      SignalCase{"HupDuringClosing", SIGHUP, Moment::kClosing, nullptr},
                      SignalCase{"QuitDuringBlinks", SIGQUIT, Moment::kBlinks, nullptr},
                      SignalCase{"QuitDuringPlay", SIGQUIT, Moment::kPlay, nullptr},
                      SignalCase{"QuitDuringClosing", SIGQUIT, Moment::kClosing, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

bool is_raw(const TerminalModes& modes) { return (modes.value.c_lflag & (ECHO | ICANON)) == 0; }

TEST(GameStop, CtrlZGivesTheTerminalBackAndFgTakesItAgainWithAFullRepaint) {
  // Run as a shell runs a job, so that the game may stop.
  PtySession s(JOB_SHELL_BINARY, kCols, kRows, {GAME_BINARY});
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  s.type(" 3");  // both stand still: the picture stays as it is
  s.run_for(std::chrono::milliseconds(400));
  const Picture board = picture_of(s.screen());
  EXPECT_TRUE(is_raw(s.modes_now()));

  s.type(keys::kCtrlZ);
  ASSERT_TRUE(s.wait_until([&] { return s.screen().dump().find("stopped") != std::string::npos; }))
      << s.screen().dump();
  expect_given_back(s);  // "stopped" went below the picture, where the cursor was
  const int stopped_row = s.screen().cursor().row - 1;
  EXPECT_EQ(s.screen().row(stopped_row).find("stopped"), 0u) << s.screen().dump();

  // The terminal is wiped while the game is stopped; continuing draws it all.
  s.show("\x1b[0m\x1b[H\x1b[2J");
  s.send_signal(SIGUSR1);  // the shell's fg
  EXPECT_TRUE(s.wait_until([&] { return looks_the_same(picture_of(s.screen()), board); }))
      << "after fg:\n"
      << s.screen().dump();
  EXPECT_TRUE(is_raw(s.modes_now())) << "raw again";
  EXPECT_FALSE(s.screen().cursor().visible);

  // The game goes on, keys and all.
  s.type(keys::kEscape);
  ASSERT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); })) << s.screen().dump();
  EXPECT_TRUE(s.wait_exit().exited_with(0));
  expect_given_back(s);
}

}  // namespace
}  // namespace e2e
