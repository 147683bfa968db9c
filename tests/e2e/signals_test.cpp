// Signals that end or stop the game while it runs in a terminal: whenever
// they come, the terminal is given back as it was found and the game ends
// with the signal's own status; after a stop and a continue the game goes
// on, repainted in full.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness/game_screen.h"
#include "harness/proc_figures.h"
#include "harness/pty_session.h"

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
void expect_modes_given_back(const PtySession& s) {
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");
  EXPECT_TRUE(s.screen().cursor().visible);
  EXPECT_TRUE(s.screen().pen().is_default());
}

void expect_given_back(const PtySession& s) {
  expect_modes_given_back(s);
  const TerminalScreen& screen = s.screen();
  const Cursor cursor = screen.cursor();
  EXPECT_EQ(cursor.col, 0);
  for (int row = cursor.row; row < screen.rows(); ++row)
    EXPECT_EQ(screen.row(row).find_first_not_of(' '), std::string::npos)
        << "the cursor on row " << cursor.row << " is not below the picture\n"
        << screen.dump();
}

// Escape ends the game as always: the closing screen, status 0, and the
// terminal given back.
void ends_on_escape(PtySession& s) {
  s.type(keys::kEscape);
  ASSERT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); })) << s.screen().dump();
  EXPECT_TRUE(s.wait_exit().exited_with(0));
  expect_given_back(s);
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
                      SignalCase{"QuitDuringClosing", SIGQUIT, Moment::kClosing, nullptr},
                      SignalCase{"User1DuringPlay", SIGUSR1, Moment::kPlay, nullptr},
                      SignalCase{"User2DuringBlinks", SIGUSR2, Moment::kBlinks, nullptr},
                      SignalCase{"AlarmDuringPlay", SIGALRM, Moment::kPlay, nullptr},
                      SignalCase{"VirtualAlarmDuringClosing", SIGVTALRM, Moment::kClosing, nullptr},
                      SignalCase{"ProfilingDuringPlay", SIGPROF, Moment::kPlay, nullptr},
                      SignalCase{"CpuLimitDuringBlinks", SIGXCPU, Moment::kBlinks, nullptr},
                      SignalCase{"FileSizeLimitDuringPlay", SIGXFSZ, Moment::kPlay, nullptr},
                      SignalCase{"TrapDuringPlay", SIGTRAP, Moment::kPlay, nullptr},
                      SignalCase{"BadSystemCallDuringClosing", SIGSYS, Moment::kClosing, nullptr},
                      SignalCase{"InputOutputDuringPlay", SIGIO, Moment::kPlay, nullptr},
                      SignalCase{"RealTimeDuringBlinks", SIGRTMIN, Moment::kBlinks, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A processor time limit, as `ulimit -S -t 1` sets it: the kernel sends
// SIGXCPU once the game has used it up. (With the hard limit as low, as a
// plain `ulimit -t 1` sets both, the kernel sends SIGKILL instead, which no
// program can catch.) The game rests between its passes, so a flood of keys
// keeps it on the processor until the limit is reached.
TEST(GameEnd, AProcessorTimeLimitEndsTheGameWithTheTerminalGivenBack) {
  PtySession s("/bin/sh", kCols, kRows, {"-c", "ulimit -S -t 1; exec \"$0\"", GAME_BINARY});
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  s.type(keys::kRight);
  const std::string flood(16384, 'x');
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (s.running() && std::chrono::steady_clock::now() < deadline) {
    s.type(flood);
    s.run_for(5ms);
  }
  const ExitStatus status = s.wait_exit(5s);
  EXPECT_TRUE(status.killed_by(SIGXCPU)) << status << "\n" << s.screen().dump();
  // Where the cursor ends up, the terminal echoes what of the flood comes
  // after the end, as it does for whatever a user types at a shell.
  expect_modes_given_back(s);
}

// Whether the process is asleep in a write: it also sleeps while it rests
// between passes, in a poll of its input.
bool waits_in_a_write(pid_t pid) {
  if (process_state(pid) != 'S') return false;
  // The number of the call it sleeps in comes first: the write, or the
  // poll for room that a write which would block waits in (the rest polls
  // with ppoll).
  std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(call >> number)) return false;
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_write;
}

struct StuckCase {
  const char* name;
  bool kitty;  // the terminal offers the kitty keyboard protocol
};

std::ostream& operator<<(std::ostream& o, const StuckCase& c) { return o << c.name; }

class StoppedReading : public ::testing::TestWithParam<StuckCase> {};

// The terminal stops reading during play and SIGTERM comes: the game ends
// at once, and what gives the terminal back reaches it ahead of the frames
// it had not read, so that once it reads again it is given back.
TEST_P(StoppedReading, SigtermEndsTheGameAndWhatGivesTheTerminalBackGetsThrough) {
  PtySession s(GAME_BINARY, kCols, kRows);
  if (GetParam().kitty) take_up_the_protocol(s);
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  ASSERT_FALSE(s.screen().cursor().visible);
  // From here on nothing reads the terminal; every resize sends a full
  // repaint, until the terminal takes no more and the game waits in a write.
  bool stuck = false;
  for (int i = 0; i < 400 && !stuck; ++i) {
    s.resize(kCols + i % 2, kRows);
    std::this_thread::sleep_for(30ms);
    stuck = waits_in_a_write(s.pid()) &&
            (std::this_thread::sleep_for(200ms), waits_in_a_write(s.pid()));
  }
  ASSERT_TRUE(stuck) << "the game never waited for the terminal";
  const auto sent = std::chrono::steady_clock::now();
  s.send_signal(SIGTERM);
  const ExitStatus status = s.wait_exit_unread(5s);
  const auto took = std::chrono::steady_clock::now() - sent;
  EXPECT_TRUE(status.killed_by(SIGTERM)) << status;
  EXPECT_LT(took, 1s);
  RecordProperty(
      "ms_to_end",
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "") << "modes back all the same";
  EXPECT_TRUE(s.screen().cursor().visible) << s.screen().dump();
  EXPECT_TRUE(s.screen().pen().is_default());
  const std::string& out = s.transcript();
  const std::string last = GetParam().kitty ? "\033[?25h\033[<u" : "\033[?25h";
  EXPECT_EQ(out.rfind(last), out.size() - last.size())
      << "the last bytes: " << out.substr(out.size() - std::min<std::size_t>(out.size(), 40));
}

INSTANTIATE_TEST_SUITE_P(Terminals, StoppedReading,
                         ::testing::Values(StuckCase{"Legacy", false}, StuckCase{"Kitty", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HangupCase {
  const char* name;
  bool hangup_ignored;  // as under nohup
};

std::ostream& operator<<(std::ostream& o, const HangupCase& c) { return o << c.name; }

class GameHangup : public ::testing::TestWithParam<HangupCase> {};

// The terminal emulator quits during play: no key can come any more, and
// the game ends as a hangup ends it, also where SIGHUP is ignored.
TEST_P(GameHangup, TheTerminalGoneDuringPlayEndsTheGameWithinASecond) {
  const HangupCase& c = GetParam();
  PtySession s = c.hangup_ignored ? PtySession("/bin/sh", kCols, kRows,
                                               {"-c", "trap '' HUP; exec \"$0\"", GAME_BINARY})
                                  : PtySession(GAME_BINARY, kCols, kRows);
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  s.type(keys::kRight);
  s.run_for(300ms);
  const auto closed = std::chrono::steady_clock::now();
  s.hang_up();
  const ExitStatus status = s.wait_exit(5s);
  const auto took = std::chrono::steady_clock::now() - closed;
  if (c.hangup_ignored) {
    EXPECT_TRUE(status.exited_with(128 + SIGHUP)) << status;
  } else {
    EXPECT_TRUE(status.killed_by(SIGHUP)) << status;
  }
  EXPECT_LT(took, 1s);
  RecordProperty(
      "ms_to_end",
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

INSTANTIATE_TEST_SUITE_P(Terminals, GameHangup,
                         ::testing::Values(HangupCase{"Closed", false},
                                           HangupCase{"ClosedUnderNohup", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys from standard input at its end, and none to read from the terminal:
// once the blinks are over and the game asks for a key, it ends as a
// hangup ends it, with the terminal given back.
TEST(GameHangup, InputAtItsEndEndsTheGameWithTheTerminalGivenBack) {
  PtySession s("/bin/sh", kCols, kRows, {"-c", "exec \"$0\" </dev/null", GAME_BINARY});
  const ExitStatus status = s.wait_exit(20s);
  EXPECT_TRUE(status.killed_by(SIGHUP)) << status << "\n" << s.screen().dump();
  EXPECT_GT(count_inside(s.screen(), kSpeelveld, kBlok), 0) << "the board stays on the screen";
  expect_given_back(s);
}

// Keys from a pipe, the picture on the terminal: what is typed into the
// terminal is not echoed onto the board.
TEST(GameInput, KeysTypedIntoTheScreenAreNotEchoedWhenTheKeysComeFromAPipe) {
  std::string dir = (std::filesystem::temp_directory_path() / "versie4-fifo-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string fifo = dir + "/keys";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    // Open for writing too, so the pipe never ends by itself.
    PtySession s("/bin/sh", kCols, kRows, {"-c", "exec \"$0\" 0<>\"$1\"", GAME_BINARY, fifo});
    ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
    EXPECT_FALSE(s.modes_now().value.c_lflag & ECHO);
    s.type("@@@@");
    s.run_for(500ms);
    EXPECT_EQ(s.screen().dump().find("@@@@"), std::string::npos) << s.screen().dump();
    const int keys = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(keys, 0);
    EXPECT_EQ(write(keys, "\033", 1), 1);
    close(keys);
    ASSERT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); })) << s.screen().dump();
    EXPECT_TRUE(s.wait_exit().exited_with(0));
    expect_given_back(s);
  }
  unlink(fifo.c_str());
  rmdir(dir.c_str());
}

bool is_raw(const TerminalModes& modes) { return (modes.value.c_lflag & (ECHO | ICANON)) == 0; }

// The game's process group, while it is the terminal's foreground job.
pid_t job_of(const PtySession& s) { return s.foreground_group(); }

bool says_stopped(const PtySession& s, std::size_t times = 1) {
  std::size_t found = 0;
  const std::string dump = s.screen().dump();
  for (std::size_t at = dump.find("stopped"); at != std::string::npos;
       at = dump.find("stopped", at + 1))
    ++found;
  return found >= times;
}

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
  s.show("\033[0m\033[H\033[2J");
  s.send_signal(SIGUSR1);  // the shell's fg
  EXPECT_TRUE(s.wait_until([&] { return looks_the_same(picture_of(s.screen()), board); }))
      << "after fg:\n"
      << s.screen().dump();
  EXPECT_TRUE(is_raw(s.modes_now())) << "raw again";
  EXPECT_FALSE(s.screen().cursor().visible);

  // The game goes on, keys and all.
  ends_on_escape(s);
}

struct LateAnswerCase {
  const char* name;
  const char* answers;  // the terminal's, to the width probe, the keyboard and its kind
};

std::ostream& operator<<(std::ostream& o, const LateAnswerCase& c) { return o << c.name; }

class StopBeforeTheAnswer : public ::testing::TestWithParam<LateAnswerCase> {};

// Ctrl+Z right after the game asked the terminal its questions, the
// answers on their way (a slow connection): the stop waits for them, so
// that they reach neither the screen, echoed, nor the shell that reads the
// terminal while the game is stopped.
TEST_P(StopBeforeTheAnswer, TheAnswersComingLateReachNeitherTheScreenNorTheShell) {
  PtySession s(JOB_SHELL_BINARY, kCols, kRows, {GAME_BINARY});
  s.answer_queries(false);
  ASSERT_TRUE(s.wait_until([&] { return s.transcript().find("\033[c") != std::string::npos; }))
      << "the game asked nothing";
  s.type(keys::kCtrlZ);
  s.run_for(300ms);
  s.type(GetParam().answers);
  ASSERT_TRUE(s.wait_until([&] { return says_stopped(s); })) << s.screen().dump();
  s.run_for(300ms);
  EXPECT_EQ(s.screen().dump().find("62;22c"), std::string::npos) << s.screen().dump();
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");

  s.send_signal(SIGUSR1);  // the shell's fg
  ASSERT_TRUE(s.wait_until([&] { return is_raw(s.modes_now()); })) << "taken again";
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  ends_on_escape(s);
}

INSTANTIATE_TEST_SUITE_P(Terminals, StopBeforeTheAnswer,
                         ::testing::Values(LateAnswerCase{"Legacy", "\033[2;5R\033[?62;22c"},
                                           LateAnswerCase{"Kitty",
                                                          "\033[2;5R\033[?0u\033[?62;22c"}),
                         [](const auto& info) { return std::string(info.param.name); });

// As a shell's `kill %1` on a stopped job: the signal, then a continue,
// with the terminal still the shell's.
TEST(GameStop, AStoppedGameThatIsKilledEnds) {
  PtySession s(JOB_SHELL_BINARY, kCols, kRows, {GAME_BINARY});
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  const pid_t job = job_of(s);
  ASSERT_GT(job, 0);
  s.type(keys::kCtrlZ);
  ASSERT_TRUE(s.wait_until([&] { return says_stopped(s); })) << s.screen().dump();
  const auto sent = std::chrono::steady_clock::now();
  kill(-job, SIGTERM);
  s.send_signal(SIGUSR2);
  const ExitStatus status = s.wait_exit(5s);
  const auto took = std::chrono::steady_clock::now() - sent;
  EXPECT_TRUE(status.killed_by(SIGTERM)) << status << "\n" << s.screen().dump();
  EXPECT_LT(took, 1s);
  RecordProperty(
      "ms_to_end",
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  EXPECT_FALSE(says_stopped(s, 2)) << "stopped again:\n" << s.screen().dump();
  expect_given_back(s);
}

TEST(GameStop, ContinuedInTheBackgroundTheGameLeavesTheTerminalAloneUntilFg) {
  PtySession s(JOB_SHELL_BINARY, kCols, kRows, {GAME_BINARY});
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  s.type(" 3");
  s.run_for(400ms);
  const Picture board = picture_of(s.screen());
  s.type(keys::kCtrlZ);
  ASSERT_TRUE(s.wait_until([&] { return says_stopped(s); })) << s.screen().dump();
  s.run_for(100ms);
  const std::size_t written = s.transcript().size();

  s.send_signal(SIGUSR2);  // the shell's bg
  s.run_for(700ms);
  EXPECT_EQ(s.transcript().size(), written) << "written from the background";
  EXPECT_FALSE(says_stopped(s, 2)) << "stopped by touching the terminal:\n" << s.screen().dump();
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");
  EXPECT_TRUE(s.running());

  s.show("\033[0m\033[H\033[2J");
  s.send_signal(SIGUSR1);  // the shell's fg
  EXPECT_TRUE(s.wait_until([&] { return looks_the_same(picture_of(s.screen()), board); }))
      << "after fg:\n"
      << s.screen().dump();
  EXPECT_TRUE(is_raw(s.modes_now())) << "raw again";
  ends_on_escape(s);
}

// Stopped by a signal it cannot catch; meanwhile the shell puts its own
// modes back, cooked and echoing. Continued in the foreground, the game
// takes the terminal again and repaints in full.
TEST(GameStop, StoppedFromOutsideAndContinuedTheGameTakesTheTerminalAgain) {
  PtySession s(JOB_SHELL_BINARY, kCols, kRows, {GAME_BINARY});
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  s.type(" 3");
  s.run_for(400ms);
  const Picture board = picture_of(s.screen());
  const pid_t job = job_of(s);
  ASSERT_GT(job, 0);
  kill(job, SIGSTOP);
  ASSERT_TRUE(s.wait_until([&] { return says_stopped(s); })) << s.screen().dump();
  s.set_modes(s.modes_before());
  s.show("\033[0m\033[H\033[2J");

  s.send_signal(SIGUSR1);  // the shell's fg
  EXPECT_TRUE(s.wait_until([&] { return looks_the_same(picture_of(s.screen()), board); }))
      << "after fg:\n"
      << s.screen().dump();
  EXPECT_TRUE(is_raw(s.modes_now())) << "raw again";
  EXPECT_FALSE(s.screen().cursor().visible);
  s.type("@@@@");
  s.run_for(300ms);
  EXPECT_EQ(s.screen().dump().find("@@@@"), std::string::npos) << "echoed:\n" << s.screen().dump();
  ends_on_escape(s);
}

// A parent may start the game with the resize and the continue ignored;
// the game still lives by them.
const std::vector<std::string> kWithResizeAndContinueIgnored = {
    "/bin/sh", "-c", "trap '' WINCH CONT; exec \"$0\"", GAME_BINARY};

TEST(GameSignalsFoundIgnored, TheGameStillFollowsTheWindow) {
  PtySession s(kWithResizeAndContinueIgnored[0], kCols, kRows,
               {kWithResizeAndContinueIgnored.begin() + 1, kWithResizeAndContinueIgnored.end()});
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  s.resize(50, 20);
  EXPECT_TRUE(s.wait_until([&] { return s.screen().row(19).find("Venster te klein") == 0; }))
      << s.screen().dump();
  s.resize(kCols, kRows);
  EXPECT_TRUE(s.wait_until([&] {
    return s.screen().cell(kSpeelveld.right, kSpeelveld.bottom).text == kBlok &&
           s.screen().row(19).find("Venster te klein") == std::string::npos;
  })) << s.screen().dump();
  ends_on_escape(s);
}

TEST(GameSignalsFoundIgnored, StoppedFromOutsideAndContinuedTheGameTakesTheTerminalAgain) {
  PtySession s(JOB_SHELL_BINARY, kCols, kRows, kWithResizeAndContinueIgnored);
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  const pid_t job = job_of(s);
  ASSERT_GT(job, 0);
  kill(job, SIGSTOP);
  ASSERT_TRUE(s.wait_until([&] { return says_stopped(s); })) << s.screen().dump();
  s.set_modes(s.modes_before());
  s.send_signal(SIGUSR1);  // the shell's fg
  EXPECT_TRUE(s.wait_until([&] { return is_raw(s.modes_now()); })) << "raw again";
  ends_on_escape(s);
}

}  // namespace
}  // namespace e2e
