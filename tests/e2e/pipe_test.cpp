// The game without a terminal: keys read from a pipe, output into a pipe,
// as in `printf '\033' | versie4_oef4 > out.txt`. Nothing but text reaches
// the output: the last screen as plain lines at the end. The Escape from
// the pipe waits in the queue until the blinks are over; once the keys from
// the pipe are used up and no more can come, the game ends as a hangup
// ends it. A terminal that cannot move its cursor (TERM=dumb) gets the same
// plain text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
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

// A pipe whose reader never reads, already full: whatever the game writes
// there waits for ever. Made as a named pipe, so that a shell can send the
// game's output there; both ends stay open while it lives.
class FullPipe {
 public:
  FullPipe() {
    dir_ = (std::filesystem::temp_directory_path() / "versie4-full-XXXXXX").string();
    if (mkdtemp(dir_.data()) == nullptr) return;
    path_ = dir_ + "/out";
    if (mkfifo(path_.c_str(), 0600) != 0) return;
    reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    filler_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    const std::string chunk(4096, 'x');
    while (write(filler_, chunk.data(), chunk.size()) > 0) {
    }
  }
  ~FullPipe() {
    for (const int fd : {reader_, filler_})
      if (fd >= 0) close(fd);
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  FullPipe(const FullPipe&) = delete;
  FullPipe& operator=(const FullPipe&) = delete;

  bool made() const { return reader_ >= 0 && filler_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
  int reader_ = -1;
  int filler_ = -1;
};

enum class Ending { kEscape, kCtrlC, kSigterm };

struct UnreadCase {
  const char* name;
  Ending ending;
};

void PrintTo(const UnreadCase& c, std::ostream* os) { *os << c.name; }

class OutputNobodyReads : public ::testing::TestWithParam<UnreadCase> {};

// `versie4_oef4 | sleep 600` with the keys from a terminal: at the end the
// terminal is given back first; the last screen then waits for the pipe
// half a second and is dropped, an error on one line. Ctrl+C (the terminal
// is cooked again by then) and SIGTERM end the game meanwhile with their
// own status.
TEST_P(OutputNobodyReads, TheGameEndsWithinASecondAndTheTerminalIsGivenBack) {
  const Ending ending = GetParam().ending;
  const std::string lost = "het laatste scherm is niet geschreven: niemand las de uitvoer";
  // A signal has to come while the game waits for the pipe, in the half
  // second after the terminal is back; a machine too busy to send it in
  // time is given a few tries.
  for (int attempt = 0; attempt < 3; ++attempt) {
    FullPipe pipe;
    ASSERT_TRUE(pipe.made());
    PtySession s("/bin/sh", game::kCols, game::kRows,
                 {"-c", "exec \"$0\" >\"$1\"", GAME_BINARY, pipe.path()});
    ASSERT_TRUE(s.wait_until([&] { return s.modes_now() != s.modes_before(); }))
        << "the terminal never raw";
    s.type(keys::kEscape);  // taken once the blinks are over; then the closing pause
    ASSERT_TRUE(s.wait_until([&] { return s.modes_now() == s.modes_before(); }, 20s))
        << "the terminal never given back";
    const auto given_back = std::chrono::steady_clock::now();
    if (ending == Ending::kCtrlC) s.type(keys::kCtrlC);
    if (ending == Ending::kSigterm) s.send_signal(SIGTERM);
    const auto sent = std::chrono::steady_clock::now();
    const ExitStatus status = s.wait_exit(5s);
    const auto took = std::chrono::steady_clock::now() - given_back;
    if (ending != Ending::kEscape && sent - given_back > std::chrono::milliseconds(300) &&
        status.exited_with(1))
      continue;
    EXPECT_LT(took, std::chrono::seconds(1));
    RecordProperty(
        "ms_to_end",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    switch (ending) {
      case Ending::kEscape:
        EXPECT_TRUE(status.exited_with(1)) << status;
        EXPECT_NE(s.screen().dump().find(lost), std::string::npos) << s.screen().dump();
        break;
      case Ending::kCtrlC:
        EXPECT_TRUE(status.killed_by(SIGINT)) << status;
        break;
      case Ending::kSigterm:
        EXPECT_TRUE(status.killed_by(SIGTERM)) << status;
        break;
    }
    EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");
    EXPECT_TRUE(s.screen().cursor().visible);
    return;
  }
  GTEST_SKIP() << "the signal never came within half a second of the terminal given back";
}

INSTANTIATE_TEST_SUITE_P(Pipes, OutputNobodyReads,
                         ::testing::Values(UnreadCase{"Escape", Ending::kEscape},
                                           UnreadCase{"CtrlC", Ending::kCtrlC},
                                           UnreadCase{"Sigterm", Ending::kSigterm}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
