// The signal handlers on their own, with actions that count their calls.
#include "terminal/signals.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

namespace signals = emu::terminal::signals;

// At namespace scope so that the lambda in SetUp can count in it without a capture.
int left = 0;

// Installs the handlers before each test and removes them after it, so that no test leaves its
// handlers to the next.
class Signals : public ::testing::Test {
 protected:
  void SetUp() override {
    left = 0;
    signals::Actions actions;
    actions.leave = [] { ++left; };
    signals::install(actions, true);
  }
  void TearDown() override { signals::remove(); }
};

// Two resizes before a look count as one: the first take returns true and clears it, the second
// returns false. The continue is kept apart from it.
TEST_F(Signals, AResizeAndAContinueAreEachTakenOnce) {
  EXPECT_FALSE(signals::take_window_changed());
  EXPECT_FALSE(signals::take_continued());
  raise(SIGWINCH);
  raise(SIGWINCH);
  EXPECT_TRUE(signals::take_window_changed());
  EXPECT_FALSE(signals::take_window_changed());
  EXPECT_FALSE(signals::take_continued());
  raise(SIGCONT);
  EXPECT_TRUE(signals::take_continued());
  EXPECT_FALSE(signals::take_continued());
  EXPECT_EQ(left, 0) << "a continue leaves the terminal to the program";
}

TEST_F(Signals, BlockedHoldsSignalsBackUntilItEnds) {
  {
    // The signal raised in this scope stays pending, and its handler runs when the object's end
    // unblocks it.
    const signals::Blocked blocked;
    raise(SIGWINCH);
    EXPECT_FALSE(signals::take_window_changed());
  }
  EXPECT_TRUE(signals::take_window_changed());
}

// TearDown calls remove() once more after this test, so a second call must do no harm.
TEST_F(Signals, RemovePutsBackWhatWasThere) {
  EXPECT_TRUE(signals::installed());
  signals::remove();
  EXPECT_FALSE(signals::installed());
  struct sigaction found {};
  // With a null new action the call only reads the current one.
  sigaction(SIGWINCH, nullptr, &found);
  EXPECT_EQ(found.sa_handler, SIG_DFL);
  raise(SIGWINCH);  // ignored by default
  EXPECT_FALSE(signals::take_window_changed());
}

// Installs over what the fixture set up: the window handler from there must be gone, while the
// continue is still handled.
TEST_F(Signals, TheWindowHandlerOnlyWhenAskedFor) {
  signals::install(signals::Actions{}, false);
  struct sigaction found {};
  sigaction(SIGWINCH, nullptr, &found);
  EXPECT_EQ(found.sa_handler, SIG_DFL);
  sigaction(SIGCONT, nullptr, &found);
  EXPECT_NE(found.sa_handler, SIG_DFL);
}

bool is_ignored(int sig) {
  struct sigaction found {};
  sigaction(sig, nullptr, &found);
  // The flag is looked at first because sa_handler holds the handler only when SA_SIGINFO is not
  // set.
  return !(found.sa_flags & SA_SIGINFO) && found.sa_handler == SIG_IGN;
}

// A parent may leave any signal ignored: the ending ones stay so, while a
// resize and a continue are still followed, and are ignored again after.
TEST(SignalsFoundIgnored, TheEndingOnesStayIgnoredAResizeAndAContinueAreHandled) {
  // Set before install(), which has to find them ignored; hence a plain test without the fixture.
  for (const int sig : {SIGWINCH, SIGCONT, SIGTERM, SIGHUP}) signal(sig, SIG_IGN);
  signals::install(signals::Actions{}, true);
  EXPECT_TRUE(is_ignored(SIGTERM));
  EXPECT_TRUE(is_ignored(SIGHUP));
  EXPECT_FALSE(is_ignored(SIGWINCH));
  EXPECT_FALSE(is_ignored(SIGCONT));
  raise(SIGWINCH);
  raise(SIGCONT);
  EXPECT_TRUE(signals::take_window_changed());
  EXPECT_TRUE(signals::take_continued());
  signals::remove();
  for (const int sig : {SIGWINCH, SIGCONT, SIGTERM, SIGHUP}) {
    EXPECT_TRUE(is_ignored(sig)) << "signal " << sig << " put back as found";
    // Back to the default, so that later tests in this process do not start with ignored signals.
    signal(sig, SIG_DFL);
  }
}

}  // namespace
