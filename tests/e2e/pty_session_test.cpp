// The harness against small programs whose behaviour is known: a shell and
// the probe program built beside these tests.
#include "harness/pty_session.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <stdexcept>

namespace e2e {
namespace {

// Starts a child on a pseudo-terminal for each case, lets it act, and compares what the session
// recorded with an answer known beforehand. Cases that type, signal or resize first wait for a
// text the probe prints when it is ready, so that the input cannot come too early. Most then call
// wait_exit before they look at the screen, the transcript or the terminal modes, which by then
// are final. The later cases pin down deadlines, failed waits and failed starts.
const char* const kShell = "/bin/sh";

bool screen_contains(const PtySession& s, const std::string& text) {
  return s.screen().dump().find(text) != std::string::npos;
}

TEST(PtySession, ShowsColoursAndCursorMovesOfTheProgram) {
  // The escape counts from 1 and puts the row first, while cell() counts from 0 and takes the
  // column first: "2;3H" is cell(2, 1). Two letters later the cursor is at column 4. Colour 93 is
  // the fourth bright one, 8 + 3 = 11.
  PtySession s(kShell, 80, 32, {"-c", "printf '\\033[2;3H\\033[93;41mhi\\033[0m\\033[?25l'"});
  ASSERT_TRUE(s.wait_exit().exited_with(0)) << s.screen().dump();
  const Cell h = s.screen().cell(2, 1);
  EXPECT_EQ(h.text, "h");
  EXPECT_EQ(h.fg, 11);  // bright yellow
  EXPECT_EQ(h.bg, 1);
  EXPECT_EQ(s.screen().cell(3, 1).text, "i");
  EXPECT_EQ(s.screen().cursor().col, 4);
  EXPECT_EQ(s.screen().cursor().row, 1);
  EXPECT_FALSE(s.screen().cursor().visible);
}

TEST(PtySession, ReadsEverythingWrittenRightBeforeTheEnd) {
  PtySession s(kShell, 80, 32, {"-c", "printf '%05000d' 0; printf END"});
  ASSERT_TRUE(s.wait_exit().exited_with(0));
  EXPECT_EQ(s.transcript().size(), 5003u);
  // 5000 zeros fill 62 rows of 80 and 40 columns of the next, so END starts at column 40, on the
  // bottom row once the screen has scrolled.
  EXPECT_EQ(s.screen().text(40, 31, 3), "END") << s.screen().dump();
}

TEST(PtySession, AnswersTheProgramsTerminalQueries) {
  PtySession s(PROBE_BINARY, 80, 32, {"query-da"});
  ASSERT_TRUE(s.wait_exit().exited_with(0));
  EXPECT_EQ(s.screen().row(0).rfind("reply: ESC[?", 0), 0u) << s.screen().dump();
  EXPECT_TRUE(screen_contains(s, "c\n")) << s.screen().dump();
}

TEST(PtySession, TypedKeysReachTheProgram) {
  PtySession s(PROBE_BINARY, 80, 32, {"keys", "5"});
  // The probe prints "ready" after switching to raw mode; keys typed sooner could be echoed and
  // held for a line end. Up is three bytes, so with q and Escape the count is 5.
  ASSERT_TRUE(s.wait_until([&] { return screen_contains(s, "ready"); })) << s.screen().dump();
  s.type(keys::kUp);
  s.type("q");
  s.type(keys::kEscape);
  ASSERT_TRUE(s.wait_exit().exited_with(0));
  EXPECT_TRUE(screen_contains(s, "keys: 1b 5b 41 71 1b")) << s.screen().dump();
}

struct EndCase {
  const char* script;
  ExitStatus expected;
};

// Used when a case is printed: "kill -TERM $$" comes out as "kill_-TERM_".
std::ostream& operator<<(std::ostream& out, const EndCase& c) {
  for (const char* p = c.script; *p != '\0'; ++p) {
    if (*p != '$') out << (*p == ' ' ? '_' : *p);
  }
  return out;
}

class PtySessionEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(PtySessionEnd, ReportsHowTheProgramEnded) {
  PtySession s(kShell, 80, 32, {"-c", GetParam().script});
  EXPECT_EQ(s.wait_exit(), GetParam().expected);
  EXPECT_FALSE(s.running());
  // The child can be reaped only once, so the session has to remember the status.
  EXPECT_EQ(s.wait_exit(), GetParam().expected) << "asked again";
}

INSTANTIATE_TEST_SUITE_P(Scripts, PtySessionEnd,
                         ::testing::Values(EndCase{"exit 0", ExitStatus::exited(0)},
                                           EndCase{"exit 3", ExitStatus::exited(3)},
                                           EndCase{"kill -TERM $$", ExitStatus::signalled(SIGTERM)},
                                           EndCase{"kill -KILL $$",
                                                   ExitStatus::signalled(SIGKILL)}));

TEST(PtySession, SignalsReachTheProgram) {
  PtySession sent(PROBE_BINARY, 80, 32, {"hang"});
  ASSERT_TRUE(sent.wait_until([&] { return screen_contains(sent, "hanging"); }));
  sent.send_signal(SIGTERM);
  EXPECT_EQ(sent.wait_exit(), ExitStatus::signalled(SIGTERM));

  // The terminal is the program's controlling terminal, so Ctrl+C interrupts it.
  PtySession typed(PROBE_BINARY, 80, 32, {"hang"});
  ASSERT_TRUE(typed.wait_until([&] { return screen_contains(typed, "hanging"); }));
  typed.type(keys::kCtrlC);
  EXPECT_EQ(typed.wait_exit(), ExitStatus::signalled(SIGINT));
}

TEST(PtySession, ProgramHasItsOwnSessionTerminalAndACleanEnvironment) {
  // Wide, so that no long setting wraps.
  PtySession s(PROBE_BINARY, 400, 32, {"session"}, {"EXTRA=1"});
  ASSERT_TRUE(s.wait_exit().exited_with(0));
  const std::string screen = s.screen().dump();
  // Nothing of this process's environment but what the sanitizers' run sets
  // for them.
  std::string env = "env TERM=xterm-256color\nenv EXTRA=1\n";
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name))
      env += std::string("env ") + name + "=" + value + "\n";
  }
  // Found at position 0 and in one piece, the text leaves no room for another variable before,
  // between or after the expected ones.
  EXPECT_EQ(screen.find(env + "controlling terminal yes\n"
                              "session leader yes\nforeground yes\nstdio on it yes\n"),
            0u)
      << screen;
}

TEST(PtySession, TerminalHasTheChosenSizeAndResizes) {
  PtySession s(PROBE_BINARY, 80, 32, {"winch"});
  ASSERT_TRUE(s.wait_until([&] { return screen_contains(s, "size 80x32"); })) << s.screen().dump();
  // The probe blocks SIGWINCH before it prints the first size and lets it in only while suspended,
  // so a resize sent from here on cannot be lost.
  s.resize(100, 40);
  ASSERT_TRUE(s.wait_exit().exited_with(0));
  EXPECT_TRUE(screen_contains(s, "size 100x40")) << s.screen().dump();
  EXPECT_EQ(s.screen().cols(), 100);
  EXPECT_EQ(s.screen().rows(), 40);
}

TEST(PtySession, DeadlineKillsAHungProgram) {
  PtySession s(PROBE_BINARY, 80, 32, {"hang"});
  ASSERT_TRUE(s.wait_until([&] { return screen_contains(s, "hanging"); }));
  s.run_for(200ms);
  EXPECT_TRUE(s.running()) << "only a deadline ends the program";
  const ExitStatus status = s.wait_exit(300ms);
  EXPECT_EQ(status, ExitStatus::timed_out());
  EXPECT_FALSE(s.running());
  errno = 0;
  // Signal 0 only asks whether the process exists. A killed child that was not yet reaped would
  // still count, so ESRCH shows that it was reaped too.
  EXPECT_EQ(kill(s.pid(), 0), -1) << "the program is still there";
  EXPECT_EQ(errno, ESRCH);
}

TEST(PtySession, FailedWaitKillsTheProgram) {
  PtySession s(PROBE_BINARY, 80, 32, {"hang"});
  EXPECT_FALSE(s.wait_until([] { return false; }, 300ms));
  // The wait that ran out has already killed the program, and the status says so instead of naming
  // the kill signal.
  EXPECT_EQ(s.wait_exit(), ExitStatus::timed_out());
  EXPECT_EQ(kill(s.pid(), 0), -1) << "the program is still there";
}

TEST(PtySession, WaitEndsWhenTheProgramEndsWithoutTheCondition) {
  PtySession s(kShell, 80, 32, {"-c", "exit 0"});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(s.wait_until([] { return false; }, 60s));
  // Far below the 60 s deadline, so only the program's end can have stopped the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  EXPECT_TRUE(s.wait_exit().exited_with(0));
}

TEST(PtySession, ComparesTerminalModesBeforeAndAfter) {
  PtySession polite(kShell, 80, 32, {"-c", "exit 0"});
  ASSERT_TRUE(polite.wait_exit().exited_with(0));
  EXPECT_EQ(describe_difference(polite.modes_before(), polite.modes_now()), "");
  EXPECT_EQ(polite.modes_before(), polite.modes_now());

  PtySession rude(PROBE_BINARY, 80, 32, {"leave-raw"});
  ASSERT_TRUE(rude.wait_exit().exited_with(0));
  EXPECT_NE(rude.modes_before(), rude.modes_now());
  // Raw mode clears echo, line editing and signal keys, all flags in c_lflag.
  EXPECT_NE(describe_difference(rude.modes_before(), rude.modes_now()).find("c_lflag"),
            std::string::npos);
}

TEST(PtySession, ProgramThatCannotStartThrows) {
  EXPECT_THROW(PtySession("/nonexistent/program", 80, 32), std::runtime_error);
}

}  // namespace
}  // namespace e2e
