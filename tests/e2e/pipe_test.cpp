// The game without a terminal: keys read from a pipe, output into a pipe,
// as in `printf '\033' | versie4_oef4 > out.txt`. Nothing but text reaches
// the output: the last screen as plain lines at the end. The Escape from
// the pipe waits in the queue until the blinks are over; once the keys from
// the pipe are used up and no more can come, the game ends as a hangup
// ends it. A terminal that cannot move its cursor (TERM=dumb) gets the same
// plain text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ostream>
#include <string>

#include "harness/child_process.h"
#include "harness/exit_status.h"
#include "harness/game_screen.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

struct Outcome {
  ExitStatus status;
  std::string output;  // standard output, or standard error where output is not a pipe
};

// Runs the game with `input` on a pipe that then ends, and its output into
// another pipe, until it ends or the deadline passes (then it is killed).
// Given `output_file`, standard output goes there instead, and standard
// error into the pipe. `hangup_ignored` starts it as nohup does.
Outcome run_on_pipes(const std::string& input, std::chrono::seconds timeout,
                     const char* output_file = nullptr, bool hangup_ignored = false) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  ChildSetup setup;
  setup.in = in[0];
  setup.hangup_ignored = hangup_ignored;
  int file = -1;
  if (output_file) {
    file = open(output_file, O_WRONLY | O_CLOEXEC);
    if (file < 0) return {};
    setup.out = file;
    setup.err = out[1];
  } else {
    setup.out = out[1];
  }
  ChildProcess game({GAME_BINARY}, setup);
  for (const int fd : {in[0], out[1], file})
    if (fd >= 0) close(fd);
  (void)!write(in[1], input.data(), input.size());
  close(in[1]);

  Outcome run;
  run.status = game.wait_reading(out[0], run.output, timeout);
  close(out[0]);
  return run;
}

TEST(Pipes, EscapeFromAPipeEndsTheGameAndTheOutputIsTheClosingScreenAsText) {
  const Outcome run = run_on_pipes("\033", std::chrono::seconds(30));
  EXPECT_TRUE(run.status.exited_with(0)) << run.status;
  // Rows 0 to 23 of the closing screen, trailing blanks left out; no
  // control sequence anywhere.
  const std::string score = std::string(14, ' ') + "aantal gesprokkelde bonussen bedraagt 0\n";
  const std::string expected = std::string(20, '\n') + score + score + "\n" + std::string(14, ' ') +
                               "bedankt voor het meespelen\n";
  EXPECT_EQ(run.output, expected);
}

struct UsedUp {
  const char* name;
  bool hangup_ignored;
};

void PrintTo(const UsedUp& c, std::ostream* os) { *os << c.name; }

class KeysUsedUp : public ::testing::TestWithParam<UsedUp> {};

// A key that does not end the game, then the end of the pipe: the game
// works off the key, then ends as a hangup ends it, its last screen written.
TEST_P(KeysUsedUp, TheGameEndsAsAHangupWithTheBoardAsText) {
  const Outcome run =
      run_on_pipes("e", std::chrono::seconds(30), nullptr, GetParam().hangup_ignored);
  if (GetParam().hangup_ignored) {
    EXPECT_TRUE(run.status.exited_with(128 + SIGHUP)) << run.status;
  } else {
    EXPECT_TRUE(run.status.killed_by(SIGHUP)) << run.status;
  }
  EXPECT_NE(run.output.find("Legende:"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find('\033'), std::string::npos) << "no control sequence";
}

INSTANTIATE_TEST_SUITE_P(Pipes, KeysUsedUp,
                         ::testing::Values(UsedUp{"HangupByDefault", false},
                                           UsedUp{"HangupIgnored", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pipes, ALastScreenThatCannotBeWrittenIsAnErrorOnOneLine) {
  const Outcome run = run_on_pipes("\033", std::chrono::seconds(30), "/dev/full");
  EXPECT_EQ(run.status.kind, ExitStatus::Kind::kExited) << run.status;
  EXPECT_NE(run.status.code, 0) << run.status;
  ASSERT_FALSE(run.output.empty()) << "nothing on standard error";
  EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
  EXPECT_NE(run.output.find(std::strerror(ENOSPC)), std::string::npos) << run.output;
}

TEST(DumbTerminal, GetsNoControlSequenceAndTheClosingScreenAsText) {
  PtySession s(GAME_BINARY, game::kCols, game::kRows, {}, {"TERM=dumb"});
  s.run_for(std::chrono::seconds(3));  // the blinks, unseen
  s.type(keys::kEscape);
  const ExitStatus status = s.wait_exit(std::chrono::seconds(20));
  EXPECT_TRUE(status.exited_with(0)) << status;
  EXPECT_EQ(s.transcript().find('\033'), std::string::npos) << s.transcript();
  EXPECT_TRUE(game::closing_shown(s.screen())) << s.screen().dump();
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");
}

}  // namespace
}  // namespace e2e
