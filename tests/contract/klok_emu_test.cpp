// The clock half of the toolkit on the emulated console, whose clock a test
// can replace: a scripted clock shows exactly which readings a wait takes.
#include <algorithm>
#include <deque>
#include <string>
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

// A frontend that rests by moving the scripted clock on: what the console
// does around its rests, and what the wait reads after them.
class KlokMetRust : public Klok {
 protected:
  void SetUp() override {
    Klok::SetUp();
    emu::Frontend frontend;
    frontend.self = this;
    frontend.pump_input = [](void* self, std::deque<INPUT_RECORD>&, emu::ScreenBuffer&,
                             std::int32_t now) {
      static_cast<KlokMetRust*>(self)->log_.push_back("pump " + std::to_string(now));
      return true;
    };
    frontend.present = [](void* self, emu::ScreenBuffer& screen, std::int32_t now) {
      screen.clear_dirty();
      static_cast<KlokMetRust*>(self)->log_.push_back("present " + std::to_string(now));
    };
    frontend.rest = [](void* self, std::deque<INPUT_RECORD>&, const emu::Rest& rest) {
      auto& t = *static_cast<KlokMetRust*>(self);
      t.log_.push_back("rest " + std::to_string(rest.now) + " until " + std::to_string(rest.until));
      t.now_ += t.step_;
    };
    emu::Console::instance().attach(frontend);
    emu::test::set_clock([this] {
      ++reads_;
      return now_;
    });
  }
  void TearDown() override {
    emu::Console::instance().detach();
    Klok::TearDown();
  }

  std::int32_t now_ = 1000;
  std::int32_t step_ = 40;
  std::vector<std::string> log_;
};

TEST_F(KlokMetRust, TheWaitRestsUntilItsEndTakingInWhatCameAtEachWake) {
  step_ = 40;
  emu::Console::instance().screen().clear_dirty();
  log_.clear();
  wacht_ms(100);
  EXPECT_EQ(now_, 1120);
  // The wait's first reading pumps, as every reading of the clock does,
  // and the rest begins at once; then each wake of the rest pumps, and the
  // wait's own last reading.
  const std::vector<std::string> expected = {
      "pump 1000", "rest 1000 until 1100", "pump 1040", "rest 1040 until 1100",
      "pump 1080", "rest 1080 until 1100", "pump 1120"};
  EXPECT_EQ(log_, expected);
}

TEST_F(KlokMetRust, RestsUntilTheClockReadsTheEndAndNoFurther) {
  // However early or late each rest wakes.
  for (std::int32_t step : {1, 7, 99, 100, 250}) {
    now_ = 1000;
    step_ = step;
    log_.clear();
    wacht_ms(100);
    const auto rests = std::count_if(log_.begin(), log_.end(),
                                     [](const std::string& e) { return e.rfind("rest", 0) == 0; });
    EXPECT_EQ(rests, (100 + step - 1) / step) << step;
    EXPECT_GE(now_, 1100) << step;
  }
}

TEST_F(KlokMetRust, NoWaitNoRestAndTheBufferShownBeforeTheFirstRest) {
  for (int ms : {0, -1}) {
    log_.clear();
    wacht_ms(ms);
    for (const std::string& entry : log_)
      EXPECT_EQ(entry.rfind("rest", 0), std::string::npos) << ms;
  }
  log_.clear();
  step_ = 100;
  emu::Console::instance().screen().mark_dirty();
  wacht_ms(100);
  const std::vector<std::string> expected = {"present 1000", "rest 1000 until 1100", "pump 1100"};
  EXPECT_EQ(log_, expected) << "what the program drew shows while it waits";
}

TEST_F(Klok, SecondsSince1970AreCalendarTime) {
  const std::int64_t nu = sec_sinds_1970();
  EXPECT_GT(nu, 1700000000) << "later than November 2023";
  EXPECT_LE(sec_sinds_1970() - nu, 1);
}

}  // namespace
