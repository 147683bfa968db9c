// Two games on one terminal. A game that starts in the background leaves
// the terminal alone until it is in the foreground, and only then takes its
// modes for the terminal's own; a game that finds the terminal raw, as
// another game leaves it, gives back the terminal's modes from before any
// game, never that raw mode.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "harness/game_screen.h"
#include "harness/proc_figures.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

using namespace game;

// A temporary directory with a file or two, gone with it.
class TempDir {
 public:
  TempDir() {
    path_ = (std::filesystem::temp_directory_path() / "versie4-two-XXXXXX").string();
    if (mkdtemp(path_.data()) == nullptr) path_.clear();
  }
  ~TempDir() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void expect_the_shells_modes(const PtySession& s) {
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "") << s.screen().dump();
}

// The terminal as a game leaves it raw (killed before it could give it
// back, or still running beside this one): echo, line editing, flow
// control and Enter as a new line off, as `stty` sets them before the game
// starts.
TEST(TwoGames, AGameThatFindsTheTerminalRawGivesBackTheModesFromBeforeAnyGame) {
  PtySession s("/bin/sh", kCols, kRows,
               {"-c", "stty -echo -icanon -iexten -ixon -icrnl && exec \"$0\"", GAME_BINARY});
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  s.type(keys::kEscape);
  ASSERT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); })) << s.screen().dump();
  EXPECT_TRUE(s.wait_exit().exited_with(0));
  expect_the_shells_modes(s);
}

pid_t read_pid(const std::string& file) {
  std::ifstream in(file);
  pid_t pid = 0;
  in >> pid;
  return pid;
}

// As a user does in an interactive shell: a second game started in the
// background while the first one plays (here once the first has made the
// terminal raw), the first ended with Escape, then `fg` for the second,
// which plays and ends with Escape too.
TEST(TwoGames, AGameStartedInTheBackgroundTakesTheTerminalOnlyInTheForeground) {
  TempDir dir;
  const std::string pid_file = dir.file("second");
  const std::string script = dir.file("two_games.sh");
  std::ofstream(script) << "set -m\n"
                           "game=$1 pid_file=$2\n"
                           "(\n"
                           "  until stty -a | grep -q -- -icanon; do sleep 0.05; done\n"
                           "  exec sh -c 'echo $$ >\"$1.new\"; mv \"$1.new\" \"$1\"; exec \"$0\"' "
                           "\"$game\" \"$pid_file\"\n"
                           ") &\n"
                           "\"$game\"\n"
                           "fg %1\n";
  PtySession s("/bin/sh", kCols, kRows, {script, GAME_BINARY, pid_file});
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  const termios first_game = s.modes_now().value;
  pid_t second = 0;
  ASSERT_TRUE(s.wait_until([&] { return (second = read_pid(pid_file)) > 0; }))
      << "the second game never started";
  // Past its start: stopped for touching the terminal from the background,
  // or well into its blinks, which take a second.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(s.wait_until([&] {
    return process_state(second) == 'T' || std::chrono::steady_clock::now() - started >= 1500ms;
  })) << "state "
      << process_state(second);
  EXPECT_NE(process_state(second), 'T') << "stopped by touching the terminal from the background";
  EXPECT_EQ(describe_difference(TerminalModes{first_game}, s.modes_now()), "")
      << "the first game's modes changed";
  s.run_for(300ms);
  EXPECT_FALSE(s.screen().cursor().visible) << "the second game wrote to the terminal";

  s.type(keys::kEscape);
  ASSERT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); })) << s.screen().dump();
  // The first game ends; the shell brings the second to the foreground,
  // where it takes the terminal and repaints in full.
  ASSERT_TRUE(s.wait_until([&] { return !closing_shown(s.screen()); }, 20s)) << s.screen().dump();
  // Its blinks went by unseen in the background: play goes on.
  ASSERT_TRUE(s.wait_until([&] {
    return board_shown(s.screen()) && movers_shown(s.screen()) == 2;
  })) << s.screen().dump();
  EXPECT_TRUE(s.wait_until([&] { return s.modes_now() == TerminalModes{first_game}; }))
      << "the second game's raw modes are not the first one's: "
      << describe_difference(TerminalModes{first_game}, s.modes_now());
  s.type(keys::kEscape);
  ASSERT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); })) << s.screen().dump();
  EXPECT_TRUE(s.wait_exit(20s).exited_with(0));
  expect_the_shells_modes(s);
}

}  // namespace
}  // namespace e2e
