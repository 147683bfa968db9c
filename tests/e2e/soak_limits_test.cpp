// The game under input it cannot keep up with and in windows far larger
// than any screen: its memory stays bounded, it keeps its pace, and it ends
// as quickly and with the same status as in an ordinary window. The figures
// (peak resident set, time to end) are printed for the record.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "harness/keys.h"
#include "harness/proc_figures.h"
#include "harness/pty_process.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr long kMemoryLimitKb = 64 * 1024;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The game in a terminal whose output is read and thrown away: a terminal
// emulator of 65535 x 65535 cells could not be held in memory.
class Game {
 public:
  Game(const Command& command, int cols, int rows) : process_(command, cols, rows) {}

  // Reads output for `duration`, noting the peak resident set; false if the
  // game ended meanwhile.
  bool run_for(Clock::duration duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
      if (!step()) return false;
      if (!feed_.empty()) feed_.erase(0, process_.write_some(feed_));
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // Reads until the output contains `text`, within `timeout`.
  bool wait_for(const std::string& text, Clock::duration timeout) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
      if (seen_.find(text) != std::string::npos) return true;
      if (!step()) return false;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  // Keeps writing `bytes` into the terminal, as a paste, while run_for runs.
  void paste(std::string bytes) { feed_ = std::move(bytes); }
  void type(const std::string& bytes) { process_.write_some(bytes); }
  void signal(int sig) { process_.send_signal(sig); }

  // Waits for the end; how long it took from now.
  ExitStatus wait_exit(Clock::duration timeout, Clock::duration& took) {
    const auto start = Clock::now();
    while (Clock::now() - start < timeout) {
      if (!step()) break;
      std::this_thread::sleep_for(1ms);
    }
    took = Clock::now() - start;
    if (!status_) {
      process_.kill();
      for (int i = 0; i < 1000 && !status_; ++i) status_ = process_.poll_exit();
    }
    return status_.value_or(ExitStatus{});
  }

  long peak_kb() const { return peak_kb_; }
  // How the program ended, and the last of what it wrote.
  std::string describe_end() const {
    std::ostringstream out;
    if (status_) {
      out << *status_;
    } else {
      out << "still running";
    }
    out << "; last output: " << seen_.substr(seen_.size() > 300 ? seen_.size() - 300 : 0);
    return out.str();
  }
  bool modes_restored() const { return process_.modes_now() == process_.modes_before(); }

 private:
  bool step() {
    if (status_) return false;
    const long hwm = static_cast<long>(proc_value(process_.pid(), "status", "VmHWM:"));
    if (hwm > peak_kb_) peak_kb_ = hwm;
    std::string out;
    process_.read_available(out);
    seen_ += out;
    if (seen_.size() > 4096) seen_.erase(0, seen_.size() - 4096);
    status_ = process_.poll_exit();
    return !status_;
  }

  PtyProcess process_;
  std::optional<ExitStatus> status_;
  std::string seen_;
  std::string feed_;
  long peak_kb_ = 0;
};

Command game(std::vector<std::string> args = {}) {
  return Command{GAME_BINARY, std::move(args), {"TERM=xterm-256color"}};
}

// The game's input a never-ending pipe of random bytes, its screen the
// terminal; the terminal's Ctrl+C, or a SIGTERM, ends it. Random bytes now
// and then make the Escape key (an ESC that a pause or a byte of no key
// follows) or a signal key, which end the game as they should: the bytes
// that begin those (ESC, Ctrl+C, Ctrl+\, Ctrl+Z) are left out, so that the
// flood goes on for its minute. Every other byte comes.
Command flooded() {
  return Command{"/bin/bash",
                 {"-c", std::string("exec '") + GAME_BINARY +
                            "' < <(exec tr -d '\\033\\003\\034\\032' < /dev/urandom)"},
                 {"TERM=xterm-256color"}};
}

struct Ending {
  const char* what;
  int signal;  // sent from outside; 0: Ctrl+C typed
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.what; }

class Flood : public ::testing::TestWithParam<Ending> {};

TEST_P(Flood, RandomInputForAMinuteKeepsTheMemoryBoundedAndTheGameEnds) {
  Game g(flooded(), 100, 40);
  ASSERT_TRUE(g.wait_for("Legende", 10s));
  ASSERT_TRUE(g.run_for(60s)) << "the game ended by itself: " << g.describe_end();
  Clock::duration took{};
  if (GetParam().signal != 0) {
    g.signal(GetParam().signal);
  } else {
    g.type(keys::kCtrlC);
  }
  const ExitStatus status = g.wait_exit(5s, took);
  std::cout << "flood, " << GetParam().what << ": peak " << g.peak_kb() << " kB, ended in "
            << ms(took) << " ms\n";
  EXPECT_LT(g.peak_kb(), kMemoryLimitKb);
  EXPECT_TRUE(status.killed_by(GetParam().signal != 0 ? GetParam().signal : SIGINT));
  EXPECT_LT(took, 1s);
  EXPECT_TRUE(g.modes_restored());
}

INSTANTIATE_TEST_SUITE_P(Endings, Flood,
                         ::testing::Values(Ending{"CtrlC", 0}, Ending{"Sigterm", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(Flood, TenMegabytesPastedStillLetCtrlCEndTheGame) {
  Game g(game(), 100, 40);
  ASSERT_TRUE(g.wait_for("Legende", 10s));
  g.paste(std::string(10 << 20, 'a'));
  ASSERT_TRUE(g.run_for(20s));
  g.type(keys::kCtrlC);
  Clock::duration took{};
  const ExitStatus status = g.wait_exit(5s, took);
  std::cout << "10 MB pasted: peak " << g.peak_kb() << " kB, ended in " << ms(took) << " ms\n";
  EXPECT_LT(g.peak_kb(), kMemoryLimitKb);
  EXPECT_TRUE(status.killed_by(SIGINT));
  EXPECT_TRUE(g.modes_restored());
}

struct Size {
  int cols;
  int rows;
};

void PrintTo(const Size& s, std::ostream* os) { *os << s.cols << " x " << s.rows; }

class HugeWindow : public ::testing::TestWithParam<Size> {};

// Each size is measured against an ordinary window's time to end.
TEST_P(HugeWindow, StartsPlaysAndEndsOnEscapeAsQuicklyAsAnOrdinaryOne) {
  Clock::duration ordinary{};
  {
    Game g(game(), 100, 40);
    ASSERT_TRUE(g.wait_for("Legende", 10s));
    ASSERT_TRUE(g.run_for(2s));
    g.type(keys::kEscape);
    EXPECT_TRUE(g.wait_exit(10s, ordinary).exited_with(0));
  }
  const Size size = GetParam();
  Game g(game(), size.cols, size.rows);
  const auto start = Clock::now();
  ASSERT_TRUE(g.wait_for("Legende", 10s));
  const auto started = Clock::now() - start;
  ASSERT_TRUE(g.run_for(2s));
  g.type(keys::kEscape);
  Clock::duration took{};
  const ExitStatus status = g.wait_exit(10s, took);
  std::cout << size.cols << " x " << size.rows << ": board after " << ms(started) << " ms, peak "
            << g.peak_kb() << " kB, ended in " << ms(took) << " ms (100 x 40: " << ms(ordinary)
            << " ms)\n";
  EXPECT_TRUE(status.exited_with(0));
  EXPECT_LT(g.peak_kb(), kMemoryLimitKb);
  EXPECT_LT(took, ordinary + 500ms);
  EXPECT_TRUE(g.modes_restored());
}

INSTANTIATE_TEST_SUITE_P(Sizes, HugeWindow,
                         ::testing::Values(Size{65535, 65535}, Size{20000, 5000}),
                         [](const auto& info) {
                           return std::to_string(info.param.cols) + "x" +
                                  std::to_string(info.param.rows);
                         });

}  // namespace
}  // namespace e2e
