// Signals while the console is attached to a terminal, in a child process
// on a pseudo-terminal: whatever ends or stops the child, the terminal is
// given back as it was found, and the child ends with the signal's status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "emu/console.h"
#include "emu/testing/test_hooks.h"
#include "harness/child_process.h"
#include "support/cells.h"
#include "support/pty_pair.h"
#include "terminal/fd_output.h"
#include "terminal/terminal.h"

namespace {

using e2e::ChildProcess;
using e2e::ExitStatus;
using emu::Console;
using namespace std::chrono_literals;

// The frame every child shows first, in a 70 x 33 window, and what gives
// the terminal back after it: the cursor to the row below the picture,
// colours reset, cursor shown.
constexpr const char* kFrameEnd = "\033[93mA\033[?25l";
constexpr const char* kGivenBack = "\033[3H\033[0m\033[?25h";

void show_frame() {
  Console& console = Console::instance();
  console.screen().set_cursor_info(25, false);
  cells::draw(console.screen(), 2, 1, "A", 0x0E);
  console.on_input_poll();
}

// Bytes passed between the test and its child, one at a time, to say
// "ready" or "go on".
class Channel {
 public:
  Channel() {
    if (pipe(up_) != 0 || pipe(down_) != 0) ADD_FAILURE() << "pipe";
  }
  ~Channel() {
    for (int fd : {up_[0], up_[1], down_[0], down_[1]}) close(fd);
  }
  void tell_parent() const { (void)!write(up_[1], "u", 1); }
  void wait_for_parent() const {
    char c;
    (void)!read(down_[0], &c, 1);
  }
  void tell_child() const { (void)!write(down_[1], "d", 1); }
  bool wait_for_child() const {
    pollfd p{up_[0], POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return false;
    char c;
    return read(up_[0], &c, 1) == 1;
  }

 private:
  int up_[2] = {-1, -1};
  int down_[2] = {-1, -1};
};

// Runs `body` in a child process with a process group of its own (one a
// stop can stop) and the default dispositions, as a shell starts a job; the
// child exits with what `body` returns.
ChildProcess in_child(const std::function<int()>& body) {
  return ChildProcess(
      [&] {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
        return body();
      },
      true);
}

// The child's status once it ends (or, with `or_stops`, stops); one that
// outlives the deadline is killed, and fails the test.
ExitStatus wait_status(ChildProcess& child, bool or_stops = false) {
  const ExitStatus status = child.wait(10s, or_stops);
  if (status.kind == ExitStatus::Kind::kTimedOut) ADD_FAILURE() << "the child did not end or stop";
  return status;
}

bool ends_with(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A mode in which raw mode differs from the one found in every flag it
// changes.
termios cooked(int fd) {
  termios mode = pty::mode_of(fd);
  mode.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
  mode.c_iflag |= IXON | ICRNL;
  tcsetattr(fd, TCSANOW, &mode);
  return pty::mode_of(fd);
}

// Whether anything handles `sig`: the console while a terminal is
// attached, or a sanitizer's runtime, before which a fault ends the process
// its way.
bool has_handler(int sig) {
  struct sigaction found {};
  sigaction(sig, nullptr, &found);
  return (found.sa_flags & SA_SIGINFO) || found.sa_handler != SIG_DFL;
}

// Ended by `sig`; or, where a sanitizer's runtime takes the signal first,
// ended its way, which is no success either.
void expect_ended_by(const ExitStatus& status, int sig) {
  if (has_handler(sig)) {
    EXPECT_FALSE(status.exited_with(0)) << status;
  } else {
    EXPECT_TRUE(status.killed_by(sig)) << status;
  }
}

// A child attached to the pty, whose terminal offers the keyboard protocol:
// the child reads the offer, shows a frame and goes on with `then`; the
// parent has drained what came before the offer.
ChildProcess attached_with_an_offer(pty::Pair& pty, Channel& channel,
                                    const std::function<int()>& then) {
  ChildProcess child = in_child([&] {
    emu::terminal::attach(pty.slave, pty.slave);
    pty::answer_the_width_probe(pty);
    channel.tell_parent();
    channel.wait_for_parent();
    // The terminal's answer offering its keyboard protocol is on its way.
    for (int i = 0; i < 100; ++i) {
      Console::instance().on_input_poll();
      std::this_thread::sleep_for(1ms);
    }
    show_frame();
    return then();
  });
  EXPECT_TRUE(channel.wait_for_child());
  pty::drain(pty.master);
  const std::string offer = "\033[?0u";
  EXPECT_EQ(write(pty.master, offer.data(), offer.size()), static_cast<ssize_t>(offer.size()));
  channel.tell_child();
  return child;
}

struct Ending {
  const char* name;
  int signal;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class EndingSignal : public ::testing::TestWithParam<Ending> {};

TEST_P(EndingSignal, GivesTheTerminalBackAndEndsTheProcessWithTheSignal) {
  const int sig = GetParam().signal;
  pty::Pair pty(70, 33);
  ASSERT_GE(pty.slave, 0);
  const termios before = cooked(pty.slave);
  ChildProcess child = in_child([&] {
    emu::terminal::attach(pty.slave, pty.slave);
    pty::answer_the_width_probe(pty);
    show_frame();
    kill(getpid(), sig);
    return 99;
  });
  const ExitStatus status = wait_status(child);
  const std::string out = pty::drain(pty.master);
  expect_ended_by(status, sig);
  EXPECT_TRUE(ends_with(out, std::string(kFrameEnd) + kGivenBack)) << out;
  EXPECT_EQ(pty::mode_changes(before, pty::mode_of(pty.slave)), "");
}

// Every signal whose default action ends a process (SIGKILL aside).
const Ending kEndings[] = {
    {"Interrupt", SIGINT},       {"Terminate", SIGTERM},
    {"HangUp", SIGHUP},          {"Quit", SIGQUIT},
    {"BrokenPipe", SIGPIPE},     {"Segfault", SIGSEGV},
    {"Abort", SIGABRT},          {"BusError", SIGBUS},
    {"ArithmeticError", SIGFPE}, {"IllegalInstruction", SIGILL},
    {"User1", SIGUSR1},          {"User2", SIGUSR2},
    {"Alarm", SIGALRM},          {"VirtualAlarm", SIGVTALRM},
    {"Profiling", SIGPROF},      {"CpuLimit", SIGXCPU},
    {"FileSizeLimit", SIGXFSZ},  {"Trap", SIGTRAP},
    {"BadSystemCall", SIGSYS},   {"InputOutput", SIGIO},
#ifdef SIGPWR
    {"PowerFailure", SIGPWR},
#endif
#ifdef SIGSTKFLT
    {"StackFault", SIGSTKFLT},
#endif
#ifdef SIGRTMIN
    {"FirstRealTime", SIGRTMIN}, {"LastRealTime", SIGRTMAX},
#endif
};

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalSignals, AFaultGivesTheTerminalBackBeforeTheProcessDies) {
  pty::Pair pty(70, 33);
  ASSERT_GE(pty.slave, 0);
  const termios before = cooked(pty.slave);
  ChildProcess child = in_child([&] {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    emu::terminal::attach(pty.slave, pty.slave);
    pty::answer_the_width_probe(pty);
    show_frame();
    *static_cast<volatile int*>(page) = 1;
    return 99;
  });
  const ExitStatus status = wait_status(child);
  const std::string out = pty::drain(pty.master);
  expect_ended_by(status, SIGSEGV);
  EXPECT_NE(out.find(std::string(kFrameEnd) + kGivenBack), std::string::npos) << out;
  EXPECT_EQ(pty::mode_changes(before, pty::mode_of(pty.slave)), "");
}

TEST(TerminalSignals, AStopGivesTheTerminalBackAndAContinueTakesItAgainAndRepaints) {
  pty::Pair pty(70, 33);
  ASSERT_GE(pty.slave, 0);
  const termios before = cooked(pty.slave);
  Channel channel;
  ChildProcess child = attached_with_an_offer(pty, channel, [&] {
    kill(getpid(), SIGTSTP);
    Console::instance().on_input_poll();
    channel.tell_parent();
    channel.wait_for_parent();
    emu::terminal::finish();
    return 0;
  });

  ExitStatus status = wait_status(child, true);
  ASSERT_TRUE(status.stopped_by(SIGTSTP)) << status;
  const std::string stopped = pty::drain(pty.master);
  EXPECT_EQ(stopped.find("\033[>11u"), 0u) << "the protocol taken: " << stopped;
  EXPECT_TRUE(ends_with(stopped, std::string(kFrameEnd) + kGivenBack + "\033[<u")) << stopped;
  EXPECT_EQ(pty::mode_changes(before, pty::mode_of(pty.slave)), "") << "given back while stopped";

  kill(child.pid(), SIGCONT);
  ASSERT_TRUE(channel.wait_for_child());
  const std::string continued = pty::drain(pty.master);
  EXPECT_EQ(continued.find("\033[>11u"), 0u) << "the protocol taken again: " << continued;
  EXPECT_NE(continued.find("\033[0;40m\033[H\033[2J"), std::string::npos) << "a full repaint";
  EXPECT_TRUE(ends_with(continued, kFrameEnd)) << continued;
  EXPECT_TRUE(pty::is_raw(pty::mode_of(pty.slave))) << "raw again";

  channel.tell_child();
  status = wait_status(child);
  EXPECT_TRUE(status.exited_with(0)) << status;
  EXPECT_TRUE(ends_with(pty::drain(pty.master), std::string(kGivenBack) + "\033[<u"));
  EXPECT_EQ(pty::mode_changes(before, pty::mode_of(pty.slave)), "");
}

TEST(TerminalSignals, ASignalFoundIgnoredStaysIgnored) {
  pty::Pair pty(70, 33);
  ASSERT_GE(pty.slave, 0);
  ChildProcess child = in_child([&] {
    signal(SIGHUP, SIG_IGN);
    emu::terminal::attach(pty.slave, pty.slave);
    pty::answer_the_width_probe(pty);
    show_frame();
    kill(getpid(), SIGHUP);
    emu::terminal::finish();
    return 0;
  });
  const ExitStatus status = wait_status(child);
  EXPECT_TRUE(status.exited_with(0)) << status;
  const std::string out = pty::drain(pty.master);
  EXPECT_TRUE(ends_with(out, std::string(kFrameEnd) + kGivenBack)) << "given back once: " << out;
}

TEST(TerminalSignals, HandlersOnlyWhileATerminalIsAttached) {
  ASSERT_FALSE(has_handler(SIGINT));
  ASSERT_FALSE(has_handler(SIGWINCH));
  {
    pty::Pair pty(70, 33);
    ASSERT_GE(pty.slave, 0);
    emu::terminal::attach(pty.slave, pty.slave);
    pty::answer_the_width_probe(pty);
    EXPECT_TRUE(has_handler(SIGINT));
    EXPECT_TRUE(has_handler(SIGTSTP));
    EXPECT_TRUE(has_handler(SIGWINCH));
    emu::terminal::finish();
    EXPECT_FALSE(has_handler(SIGINT)) << "put back as found";
    EXPECT_FALSE(has_handler(SIGWINCH));
  }
  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  emu::terminal::attach(in[0], out[1]);
  EXPECT_FALSE(has_handler(SIGINT)) << "nothing to give back without a terminal";
  emu::terminal::finish();
  for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
  emu::test::reset_console(80, 40);
}

TEST(TerminalSignals, AStopFromOutsideIsFollowedByTheTerminalTakenAgainOnContinue) {
  pty::Pair pty(70, 33);
  ASSERT_GE(pty.slave, 0);
  const termios before = cooked(pty.slave);
  Channel channel;
  ChildProcess child = attached_with_an_offer(pty, channel, [&] {
    channel.tell_parent();
    // Stopped from outside somewhere in here, continued, and ended.
    for (int i = 0; i < 10000; ++i) {
      Console::instance().on_input_poll();
      std::this_thread::sleep_for(1ms);
    }
    return 0;
  });
  ASSERT_TRUE(channel.wait_for_child());
  pty::drain(pty.master);

  kill(child.pid(), SIGSTOP);
  ExitStatus status = wait_status(child, true);
  ASSERT_TRUE(status.stopped_by(SIGSTOP)) << status;
  // What a shell does when its job stops: its own modes back.
  tcsetattr(pty.slave, TCSANOW, &before);
  kill(child.pid(), SIGCONT);
  std::string continued;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!ends_with(continued, kFrameEnd) && std::chrono::steady_clock::now() < deadline)
    continued += pty::drain(pty.master);
  EXPECT_EQ(continued.find("\033[<u\033[>11u"), 0u)
      << "the protocol popped and pushed, so that it is pushed once: " << continued;
  EXPECT_NE(continued.find("\033[0;40m\033[H\033[2J"), std::string::npos) << "a full repaint";
  EXPECT_TRUE(ends_with(continued, kFrameEnd)) << continued;
  EXPECT_TRUE(pty::is_raw(pty::mode_of(pty.slave))) << "raw again";
  kill(child.pid(), SIGTERM);
  status = wait_status(child);
  EXPECT_TRUE(status.killed_by(SIGTERM)) << status;
  EXPECT_TRUE(ends_with(pty::drain(pty.master), std::string(kGivenBack) + "\033[<u"));
  EXPECT_EQ(pty::mode_changes(before, pty::mode_of(pty.slave)), "");
}

struct StuckTerminal {
  const char* name;
  bool offers_the_protocol;
};

void PrintTo(const StuckTerminal& c, std::ostream* os) { *os << c.name; }

class StoppedReading : public ::testing::TestWithParam<StuckTerminal> {};

// The terminal stops reading while frames are still on their way: the
// signal's handler never waits long for it, and what gives it back goes out
// ahead of those frames, so that the terminal gets it once it reads again.
TEST_P(StoppedReading, TheEndIsNotHeldUpAndWhatGivesTheTerminalBackGetsThrough) {
  pty::Pair pty(70, 33);
  ASSERT_GE(pty.slave, 0);
  const termios before = cooked(pty.slave);
  const auto nobody_reads = [&] {
    // Output nobody reads: the write blocks once the terminal is full.
    const std::string frame(1 << 16, 'x');
    while (emu::terminal::write_all(pty.slave, frame)) {
    }
    return 99;
  };
  Channel channel;
  ChildProcess child = GetParam().offers_the_protocol
                           ? attached_with_an_offer(pty, channel, nobody_reads)
                           : in_child([&] {
                               emu::terminal::attach(pty.slave, pty.slave);
                               pty::answer_the_width_probe(pty);
                               show_frame();
                               return nobody_reads();
                             });
  // Until the child is blocked in its write: nothing more comes out.
  std::size_t filled = 0;
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(20ms);
    int queued = 0;
    ioctl(pty.master, FIONREAD, &queued);
    if (queued > 1024 && static_cast<std::size_t>(queued) == filled) break;
    filled = static_cast<std::size_t>(queued);
  }
  ASSERT_GT(filled, 1024u) << "the frames do not wait in the terminal";
  const auto sent = std::chrono::steady_clock::now();
  kill(child.pid(), SIGTERM);
  const ExitStatus status = wait_status(child);
  const auto took = std::chrono::steady_clock::now() - sent;
  EXPECT_TRUE(status.killed_by(SIGTERM)) << status;
  EXPECT_LT(took, 1s) << "the handler waited on the terminal";
  EXPECT_EQ(pty::mode_changes(before, pty::mode_of(pty.slave)), "") << "the mode back all the same";
  const int flags = fcntl(pty.slave, F_GETFL);
  EXPECT_FALSE(flags & O_NONBLOCK) << "the terminal's flags as they were";
  // The terminal reads again.
  const std::string out = pty::drain(pty.master);
  const std::string given_back =
      std::string(kGivenBack) + (GetParam().offers_the_protocol ? "\033[<u" : "");
  EXPECT_TRUE(ends_with(out, given_back))
      << "the last of " << out.size()
      << " bytes: " << out.substr(out.size() - std::min<std::size_t>(out.size(), 40));
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedReading,
                         ::testing::Values(StuckTerminal{"Legacy", false},
                                           StuckTerminal{"KittyProtocol", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndOfInput {
  const char* name;
  bool hangup_ignored;
  bool screen_is_a_terminal;
};

void PrintTo(const EndOfInput& c, std::ostream* os) { *os << c.name; }

class InputEnds : public ::testing::TestWithParam<EndOfInput> {};

// Standard input at its end, and no terminal to read keys from: asked for a
// key once the queue is empty, the program ends as a hangup ends it.
TEST_P(InputEnds, TheProgramEndsAsAHangupWithTheLastScreenShown) {
  const EndOfInput c = GetParam();
  pty::Pair pty(70, 33);
  ASSERT_GE(pty.slave, 0);
  const termios before = cooked(pty.slave);
  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  Channel channel;
  ChildProcess child = in_child([&] {
    close(in[1]);
    if (c.hangup_ignored) signal(SIGHUP, SIG_IGN);
    emu::terminal::attach(in[0], c.screen_is_a_terminal ? pty.slave : out[1]);
    show_frame();
    channel.tell_parent();
    channel.wait_for_parent();
    for (int i = 0; i < 1000; ++i) {
      Console::instance().on_input_poll();
      std::this_thread::sleep_for(1ms);
    }
    return 99;  // still here
  });
  close(out[1]);
  ASSERT_TRUE(channel.wait_for_child());
  if (c.screen_is_a_terminal) {
    EXPECT_TRUE(pty::is_raw(pty::mode_of(pty.slave))) << "keys typed there are not echoed";
  }
  close(in[1]);
  channel.tell_child();
  const ExitStatus status = wait_status(child);
  if (c.hangup_ignored) {
    EXPECT_TRUE(status.exited_with(128 + SIGHUP)) << status;
  } else {
    EXPECT_TRUE(status.killed_by(SIGHUP)) << status;
  }
  if (c.screen_is_a_terminal) {
    EXPECT_TRUE(ends_with(pty::drain(pty.master), kGivenBack));
    EXPECT_EQ(pty::mode_changes(before, pty::mode_of(pty.slave)), "");
  } else {
    EXPECT_EQ(pty::drain(out[0]), "\n  A\n") << "the last screen as text";
  }
  for (int fd : {in[0], out[0]}) close(fd);
}

INSTANTIATE_TEST_SUITE_P(Pipes, InputEnds,
                         ::testing::Values(EndOfInput{"IntoAPipe", false, false},
                                           EndOfInput{"IntoAPipeUnderNohup", true, false},
                                           EndOfInput{"OntoATerminal", false, true},
                                           EndOfInput{"OntoATerminalUnderNohup", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
