// How the emulated console brings in typed bytes: whenever the program polls
// input, and, throttled, whenever it reads the clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "console_api.h"
#include "emu/testing/test_hooks.h"

namespace {

// A terminal that types nothing: its pump leaves the queue alone and counts how often the console
// asked for input.
struct CountingTerminal {
  int pumps = 0;
  // The pump that reaches this count reports the end: with 2, the first pump returns true (1 < 2)
  // and the second false.
  int open_for = 1000;  // pumps until the input ends

  // The lambda captures nothing and gets its object back through self, so the terminal has to be
  // alive whenever the console pumps.
  emu::Frontend frontend() {
    emu::Frontend f;
    f.self = this;
    f.pump_input = [](void* self, std::deque<INPUT_RECORD>&, emu::ScreenBuffer&, std::int32_t) {
      auto* t = static_cast<CountingTerminal*>(self);
      return ++t->pumps < t->open_for;
    };
    return f;
  }
};

// The console is a single shared instance, so it is reset on both sides of a test: an attached
// terminal must not be carried into the next one.
class ConsoleInput : public ::testing::Test {
 protected:
  void SetUp() override { emu::test::reset_console(80, 25); }
  void TearDown() override { emu::test::reset_console(80, 25); }

  // Scripts the clock, one reading a call. at() throws when the script runs out, so code that
  // reads the clock more often than expected fails the test.
  void script_clock(std::vector<std::int32_t> readings) {
    readings_ = std::move(readings);
    emu::test::set_clock([this] { return readings_.at(next_++); });
  }

  std::vector<std::int32_t> readings_;
  std::size_t next_ = 0;
};

// Of the seven readings the first 5, the first 6 and the first 8 each bring a pump, three in all.
// The skipped 7 is not made up for.
TEST_F(ConsoleInput, ClockReadsPumpInputOncePerMillisecond) {
  CountingTerminal terminal;
  emu::Console::instance().attach(terminal.frontend());
  script_clock({5, 5, 5, 6, 6, 8, 8});
  for (std::int32_t expected : {5, 5, 5, 6, 6, 8, 8}) EXPECT_EQ(platform::clock_ms(), expected);
  EXPECT_EQ(terminal.pumps, 3);
  EXPECT_EQ(next_, 7u) << "one reading per call, none for the pump";
}

// The pumps at readings 1 and 2 use up the input, the second one reporting its end. Readings 3 and
// 4 and the peek, which would otherwise pump each time, then leave the count at 2.
TEST_F(ConsoleInput, NoPumpsOnceTheInputHasEnded) {
  CountingTerminal terminal;
  terminal.open_for = 2;
  emu::Console::instance().attach(terminal.frontend());
  script_clock({1, 2, 3, 4});
  for (int i = 0; i < 4; ++i) platform::clock_ms();
  INPUT_RECORD r;
  DWORD n = 0;
  PeekConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), &r, 1, &n);
  EXPECT_EQ(terminal.pumps, 2);
  EXPECT_FALSE(emu::Console::instance().input_may_come());
}

// Peeks are not throttled as clock readings are: three in a row give three pumps. The count read
// stays 0 because this terminal queues no records.
TEST_F(ConsoleInput, EveryPeekPumps) {
  CountingTerminal terminal;
  emu::Console::instance().attach(terminal.frontend());
  INPUT_RECORD r;
  DWORD n = 0;
  for (int i = 0; i < 3; ++i) PeekConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), &r, 1, &n);
  EXPECT_EQ(terminal.pumps, 3);
  EXPECT_EQ(n, 0u);
}

// A record written into the queue is read back as written, Ctrl+C's
// character (3) included: only a terminal's own Ctrl+C is a signal.
TEST_F(ConsoleInput, KeyRecordsOfCtrlCAreQueuedAsWritten) {
  INPUT_RECORD written[2] = {};
  for (int i = 0; i < 2; ++i) {
    written[i].EventType = KEY_EVENT;
    written[i].Event.KeyEvent.bKeyDown = i == 0 ? TRUE : FALSE;
    written[i].Event.KeyEvent.wRepeatCount = 1;
    written[i].Event.KeyEvent.wVirtualKeyCode = 'C';
    written[i].Event.KeyEvent.uChar.AsciiChar = 3;
    written[i].Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
  }
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD n = 0;
  ASSERT_TRUE(WriteConsoleInputA(in, written, 2, &n));
  ASSERT_EQ(n, 2u);
  // Reading one record at a time also checks the order: the press comes out before the release,
  // and nothing is left over afterwards.
  for (const INPUT_RECORD& w : written) {
    INPUT_RECORD r{};
    ASSERT_TRUE(ReadConsoleInputA(in, &r, 1, &n));
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(r.EventType, KEY_EVENT);
    EXPECT_EQ(r.Event.KeyEvent.bKeyDown, w.Event.KeyEvent.bKeyDown);
    EXPECT_EQ(r.Event.KeyEvent.wVirtualKeyCode, 'C');
    EXPECT_EQ(r.Event.KeyEvent.uChar.AsciiChar, 3);
    EXPECT_EQ(r.Event.KeyEvent.dwControlKeyState, static_cast<DWORD>(LEFT_CTRL_PRESSED));
  }
  EXPECT_TRUE(emu::Console::instance().input().empty());
}

// Runs on the console's own clock, without a script. Readings may repeat within a millisecond, so
// the test asks for no decrease rather than for progress.
TEST(ConsoleClock, CountsMillisecondsFromAStartPointThatStays) {
  emu::test::reset_console(80, 25);
  const std::int32_t first = platform::clock_ms();
  EXPECT_GE(first, 0);
  std::int32_t last = first;
  for (int i = 0; i < 1000; ++i) {
    const std::int32_t now = platform::clock_ms();
    ASSERT_GE(now, last) << "never goes back";
    last = now;
  }
}

}  // namespace
