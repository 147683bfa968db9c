// The clock half of the toolkit on the emulated console, whose clock a test
// can replace: a scripted clock shows exactly which readings a wait takes.
#include <vector>

#include "support/console_fixture.h"

namespace {

class Klok : public ConsoleTest {
 protected:
  void TearDown() override { emu::test::set_clock(nullptr); }

  // The clock gives these readings in turn, then keeps giving the last.
  void script(std::vector<std::int32_t> readings) {
    readings_ = std::move(readings);
    reads_ = 0;
    emu::test::set_clock([this] {
      const std::size_t i = reads_++;
      return readings_[i < readings_.size() ? i : readings_.size() - 1];
    });
  }

  std::vector<std::int32_t> readings_;
  std::size_t reads_ = 0;
};

TEST_F(Klok, NoWaitReturnsAfterOneFurtherReading) {
  for (int ms : {0, -1, -5000}) {
    script({1000, 1000, 1000});
    wacht_ms(ms);
    EXPECT_EQ(reads_, 2u) << ms;
  }
}

TEST_F(Klok, WaitEndsAtTheFirstReadingThatFarOn) {
  script({1000, 1000, 1042, 1099, 1100, 1200});
  wacht_ms(100);
  EXPECT_EQ(reads_, 5u) << "1099 is too early, 1100 ends it";

  script({1000, 1099, 1350});
  wacht_ms(100);
  EXPECT_EQ(reads_, 3u) << "a reading past the end ends it too";
}

TEST_F(Klok, WaitIsMeasuredFromItsOwnFirstReading) {
  script({500, 1000, 1099, 1100});
  ms_sinds_start();
  wacht_ms(100);
  EXPECT_EQ(reads_, 4u) << "the reading before the call does not shorten the wait";
}

TEST_F(Klok, MsSindsStartIsTheReadingUnchanged) {
  script({12345, -7});
  EXPECT_EQ(ms_sinds_start(), 12345);
  EXPECT_EQ(ms_sinds_start(), -7);
}

TEST_F(Klok, TwoReadingsAroundAWaitDifferByAtLeastTheWait) {
  for (int n : {1, 15}) {
    const std::int32_t voor = ms_sinds_start();
    wacht_ms(n);
    const std::int32_t na = ms_sinds_start();
    EXPECT_GE(na - voor, n);
  }
}

TEST_F(Klok, SecondsSince1970AreCalendarTime) {
  const std::int64_t nu = sec_sinds_1970();
  EXPECT_GT(nu, 1700000000) << "later than November 2023";
  EXPECT_LE(sec_sinds_1970() - nu, 1);
}

}  // namespace
