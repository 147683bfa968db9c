// The game at rest between its passes: it plays at its pace while the
// processor is left to others, and a signal that comes during one of its
// waits is acted on while the wait is still running, not after it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "harness/game_screen.h"
#include "harness/proc_figures.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

using namespace game;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(Rest, WhilePlayingTheGameLeavesTheProcessorAlone) {
  PtySession s(GAME_BINARY, kCols, kRows);
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  // Both movers walk, so that every pass draws.
  s.type(keys::kRight);
  s.type("f");
  const long long before = processor_ticks(s.pid());
  const Clock::time_point start = Clock::now();
  s.run_for(3s);
  const long long after = processor_ticks(s.pid());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ASSERT_GE(before, 0);
  ASSERT_GE(after, before);
  const double share = static_cast<double>(after - before) / sysconf(_SC_CLK_TCK) / seconds;
  // A game that reads the clock without pause is on a processor whenever it
  // gets one: all the time on a quiet machine, still a good part of it on
  // a busy one. At rest it needs a few hundredths at most.
  EXPECT_LT(share, 0.2) << after - before << " ticks in " << seconds << " s";
  s.type(keys::kEscape);
  EXPECT_TRUE(s.wait_exit().exited_with(0));
}

struct During {
  const char* what;
  void (*act)(PtySession& s);
};

void PrintTo(const During& d, std::ostream* os) { *os << d.what; }

class SignalInTheClosingPause : public ::testing::TestWithParam<During> {};

// The closing screen stays two seconds: a repaint that waits for the end of
// the pause comes only then.
TEST_P(SignalInTheClosingPause, IsActedOnAtOnce) {
  PtySession s(GAME_BINARY, kCols, kRows);
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  s.type(keys::kEscape);
  ASSERT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); })) << s.screen().dump();
  // Junk where the farewell stands, which only a repaint takes away.
  s.show("\033[24;15H#######");
  ASSERT_FALSE(closing_shown(s.screen()));
  const Clock::time_point sent = Clock::now();
  GetParam().act(s);
  ASSERT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); }, 5s)) << s.screen().dump();
  const auto took = Clock::now() - sent;
  EXPECT_TRUE(s.running()) << "repainted only as the game ended";
  EXPECT_LT(took, 1s);
  EXPECT_TRUE(s.wait_exit().exited_with(0));
}

INSTANTIATE_TEST_SUITE_P(
    Game, SignalInTheClosingPause,
    ::testing::Values(During{"a resize", [](PtySession& s) { s.resize(kCols + 4, kRows); }},
                      During{"a stop and a continue", [](PtySession& s) {
                               s.send_signal(SIGSTOP);
                               s.run_for(50ms);
                               s.send_signal(SIGCONT);
                             }}));

}  // namespace
}  // namespace e2e
