// The terminal frontend's rest while the program waits: asleep until the
// terminal sends something or a signal comes, and what comes taken in as it
// comes, so that the keys and the picture are what a wait that reads the
// clock without pause gives. The waits here are the toolkit's own, on the
// real clock; the bytes come from a thread of the test's at moments far
// enough apart that a busy machine keeps them apart.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "emu/console.h"
#include "emu/testing/test_hooks.h"
#include "support/cells.h"
#include "support/key_codes.h"
#include "support/pipe.h"
#include "support/pty_pair.h"
#include "terminal/key_decoder.h"
#include "terminal/rest.h"
#include "terminal/signals.h"
#include "terminal/terminal.h"
#include "terminal/width_probe.h"

namespace {

using emu::Console;
using emu::terminal::earliest;
using emu::terminal::rest_on;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Due {
  const char* what;
  std::int32_t now;
  std::int32_t until;
  std::optional<std::int32_t> a, b;
  std::int32_t wake;
};

TEST(TerminalRest, WakesAtTheEarliestOfItsEndAndWhatFallsDue) {
  const Due cases[] = {
      {"nothing due", 1000, 1100, {}, {}, 1100},
      {"a due before the end", 1000, 1100, 1050, {}, 1050},
      {"a due after the end", 1000, 1100, 1200, {}, 1100},
      {"the earlier of two", 1000, 1100, 1070, 1020, 1020},
      {"a due already past is now", 1000, 1100, 990, {}, 1000},
      {"across the clock's wrap", 2147483600, -2147483596, -2147483646, {}, -2147483646},
  };
  for (const Due& c : cases) EXPECT_EQ(earliest(c.now, c.until, {c.a, c.b}), c.wake) << c.what;
}

// What the rest wakes for by time alone: the decoder's keys that settle
// once no further byte comes, and the width probe's patience.
TEST(TerminalRest, KnowsWhenTheDecoderSettlesAKeyByTimeAlone) {
  emu::terminal::KeyDecoder decoder;
  std::deque<INPUT_RECORD> keys;
  EXPECT_EQ(decoder.due(), std::nullopt) << "nothing pending";
  decoder.feed("\033", 1000, keys);
  EXPECT_EQ(decoder.due(), 1000 + emu::terminal::kEscapeWaitMs) << "a lone ESC";
  decoder.advance(1000 + emu::terminal::kEscapeWaitMs, keys);
  EXPECT_EQ(decoder.due(), std::nullopt) << "the Escape key it became";
  decoder.feed("\033[1", 2000, keys);
  EXPECT_EQ(decoder.due(), 2000 + emu::terminal::kEscapeWaitMs) << "a sequence unfinished";
  decoder.advance(3000, keys);
  EXPECT_EQ(decoder.due(), std::nullopt);
  decoder.feed("x", 4000, keys);
  EXPECT_EQ(decoder.due(), 4000 + emu::terminal::kRepeatGapMs)
      << "a key from a terminal that reports no releases, let go once it stops coming";
  decoder.feed("\033", 4010, keys);
  EXPECT_EQ(decoder.due(), 4000 + emu::terminal::kRepeatGapMs) << "the earlier of the two";

  emu::terminal::WidthProbe width;
  EXPECT_EQ(width.settles_at(200), std::nullopt) << "never asked";
  width.asked(5000);
  EXPECT_EQ(width.settles_at(200), 5200);
}

std::chrono::milliseconds since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TEST(TerminalRest, SleepsItsTimeAndWakesForBytesOrAPendingResize) {
  Pipe keys;
  Clock::time_point start = Clock::now();
  rest_on(keys.reader(), 30'000'000);
  EXPECT_GE(since(start), 30ms) << "nothing came";

  keys.write_all("x");
  start = Clock::now();
  rest_on(keys.reader(), 10'000'000'000);
  EXPECT_LT(since(start), 5s) << "bytes are there";

  // A resize that came just before the rest: taken at once, not after it.
  emu::terminal::signals::Actions actions;
  emu::terminal::signals::install(actions, true);
  raise(SIGWINCH);
  start = Clock::now();
  rest_on(-1, 10'000'000'000);
  EXPECT_LT(since(start), 5s);
  EXPECT_TRUE(emu::terminal::signals::take_window_changed());
  emu::terminal::signals::remove();
}

// The terminal attached to the keys' pipe, with no picture.
struct Attached {
  explicit Attached(int in) : out(open("/dev/null", O_WRONLY)) { emu::terminal::attach(in, out); }
  ~Attached() {
    emu::terminal::finish();
    close(out);
    emu::test::reset_console(80, 40);
  }
  int out;
};

struct Typed {
  const char* what;
  const char* first;
  const char* then;  // 200 ms later, while the program waits
  std::vector<int> keys;
};

void PrintTo(const Typed& t, std::ostream* os) { *os << t.what; }

class KeysDuringAWait : public ::testing::TestWithParam<Typed> {};

// Read only at the end of the wait, both parts would come as one: an arrow
// key, a key held and repeated.
TEST_P(KeysDuringAWait, AreReadWhenTheyCome) {
  const Typed& t = GetParam();
  Pipe pipe;
  Attached attached(pipe.reader());
  std::thread terminal([&] {
    std::this_thread::sleep_for(50ms);
    pipe.write_all(t.first);
    std::this_thread::sleep_for(200ms);
    pipe.write_all(t.then);
  });
  wacht_ms(500);
  terminal.join();
  // Whatever the last bytes still wait for.
  wacht_ms(100);
  EXPECT_EQ(key_codes(Console::instance().input()), t.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, KeysDuringAWait,
    ::testing::Values(Typed{"a lone Escape, then what would have made an arrow",
                            "\033",
                            "[A",
                            {VK_ESCAPE, -VK_ESCAPE, VK_OEM_4, -VK_OEM_4, VK_SHIFT, 'A', -'A',
                             -VK_SHIFT}},
                      Typed{"a key typed twice, not held", "x", "x", {'X', -'X', 'X', -'X'}}));

TEST(TerminalRest, AFullQueueLeavesAPipeUnreadAndTheWaitAsleep) {
  Pipe pipe;
  Attached attached(pipe.reader());
  auto& queue = Console::instance().input();
  INPUT_RECORD key{};
  key.EventType = KEY_EVENT;
  key.Event.KeyEvent.bKeyDown = TRUE;
  key.Event.KeyEvent.wRepeatCount = 1;
  key.Event.KeyEvent.wVirtualKeyCode = 'Q';
  queue.assign(emu::kInputQueueLimit, key);
  pipe.write_all("abc");

  timespec before{}, after{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
  const Clock::time_point start = Clock::now();
  wacht_ms(200);
  const auto wall = since(start);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
  const long long cpu_ms =
      (after.tv_sec - before.tv_sec) * 1000LL + (after.tv_nsec - before.tv_nsec) / 1000000;

  EXPECT_EQ(queue.size(), emu::kInputQueueLimit);
  int left = 0;
  ioctl(pipe.reader(), FIONREAD, &left);
  EXPECT_EQ(left, 3) << "the keys wait in the pipe";
  // A thread that spins for the wait is on a processor for all of it that
  // it gets one.
  EXPECT_LT(cpu_ms, wall.count() / 4) << "the wait rested";
}

// A resize or a continue that comes while the program waits: the picture is
// drawn again at once, not when the wait is over.
class SignalDuringAWait : public ::testing::TestWithParam<int> {};

TEST_P(SignalDuringAWait, IsActedOnBeforeTheWaitEnds) {
  const int signal = GetParam();
  pty::Pair pty(80, 32);
  ASSERT_GE(pty.slave, 0);
  emu::terminal::set_too_small_notice("klein");
  emu::terminal::attach(pty.slave, pty.slave);
  pty::answer_the_width_probe(pty);
  Console& console = Console::instance();
  cells::draw(console.screen(), 2, 1, "A", 0x0E);
  console.on_clock_read(console.now_ms());
  pty::drain(pty.master);

  const pthread_t program = pthread_self();
  std::atomic<bool> waiting{true};
  std::string repaint;
  bool before_the_end = false;
  std::thread user([&] {
    std::this_thread::sleep_for(100ms);
    pthread_kill(program, signal);
    // The picture again, in full: the cell drawn before.
    const Clock::time_point start = Clock::now();
    while (since(start) < 1500ms && repaint.find("\033[93mA") == std::string::npos)
      repaint += pty::drain(pty.master, 10);
    before_the_end = waiting.load();
  });
  wacht_ms(2000);
  waiting = false;
  user.join();
  EXPECT_NE(repaint.find("\033[2J"), std::string::npos) << repaint;
  EXPECT_TRUE(before_the_end) << "the repaint came only when the wait was over";
  emu::terminal::finish();
  emu::test::reset_console(80, 40);
}

INSTANTIATE_TEST_SUITE_P(Terminal, SignalDuringAWait, ::testing::Values(SIGWINCH, SIGCONT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == SIGWINCH ? "Resize" : "Continue";
                         });

}  // namespace
