#include "emu/input_limit.h"

#include <gtest/gtest.h>

#include <deque>

#include "emu/virtual_keys.h"

namespace {

using emu::admit;
using Records = std::deque<INPUT_RECORD>;

INPUT_RECORD key(std::uint16_t vk, bool down) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  r.Event.KeyEvent.wRepeatCount = 1;
  return r;
}

Records filled(std::size_t n) { return Records(n, key('A', true)); }

std::uint16_t vk(const INPUT_RECORD& r) { return r.Event.KeyEvent.wVirtualKeyCode; }

struct Case {
  const char* what;
  std::size_t waiting;  // events in the queue before
  Records event;
  bool admitted;
  std::size_t after;  // events in the queue after
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class Admit : public ::testing::TestWithParam<Case> {};

TEST_P(Admit, KeepsTheQueueWithinItsLimit) {
  const Case& c = GetParam();
  Records queue = filled(c.waiting);
  EXPECT_EQ(admit(queue, c.event, 4), c.admitted);
  ASSERT_EQ(queue.size(), c.after);
  // What went in stands at the queue's end, as it came.
  if (c.admitted) {
    for (std::size_t i = 0; i < c.event.size(); ++i)
      EXPECT_EQ(vk(queue[queue.size() - c.event.size() + i]), vk(c.event[i]));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Admit,
    ::testing::Values(Case{"empty", 0, {key('E', true)}, true, 1},
                      Case{"below", 3, {key('E', false)}, true, 4},
                      // One event's records go in whole: the limit is
                      // overshot by them at most.
                      Case{"last_room", 3, {key(VK_SHIFT, false), key('E', false)}, true, 5},
                      Case{"full", 4, {key('E', true)}, false, 4},
                      Case{"over", 5, {key(VK_SPACE, false)}, false, 5},
                      Case{"escape_up_when_full", 4, {key(VK_ESCAPE, false)}, false, 4},
                      // Escape going down takes the place of all that is
                      // waiting: the game sees it next.
                      Case{"escape_when_full", 4, {key(VK_ESCAPE, true)}, true, 1},
                      // Half full is a flood already: the game works
                      // off a few events a pass, so Escape would be
                      // reached only long after it was pressed.
                      Case{"escape_half_full", 2, {key(VK_ESCAPE, true)}, true, 1},
                      Case{"escape_below_half", 1, {key(VK_ESCAPE, true)}, true, 2}),
    [](const auto& info) { return std::string(info.param.what); });

// A terminal's read decodes to several events at once: what stands ahead
// of its Escape counts, in the queue and in the read.
TEST(Admit, EscapeInAReadBehindAFloodStandsFirstWithWhatCameAfterIt) {
  Records queue = filled(1);
  EXPECT_TRUE(admit(
      queue, {key('B', true), key(VK_ESCAPE, true), key(VK_ESCAPE, false), key('C', true)}, 4));
  ASSERT_EQ(queue.size(), 3u);
  EXPECT_EQ(vk(queue[0]), VK_ESCAPE);
  EXPECT_EQ(vk(queue[2]), 'C');

  queue = filled(0);
  EXPECT_TRUE(admit(queue, {key('B', true), key(VK_ESCAPE, true)}, 4));
  EXPECT_EQ(queue.size(), 2u) << "behind fewer it waits its turn";
}

TEST(Admit, TheConsoleLimitIsTheDefault) {
  Records queue = filled(emu::kInputQueueLimit - 1);
  EXPECT_TRUE(admit(queue, {key('E', true)}));
  EXPECT_FALSE(admit(queue, {key('E', false)}));
  EXPECT_EQ(queue.size(), emu::kInputQueueLimit);
}

}  // namespace
