// The game's main on the headless console, where the board it sets up and
// the console it leaves can be read exactly, cell by cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "support/game_main.h"
#include "support/invoer.h"

namespace {

constexpr std::uint16_t kWitOpZwart = WIT;  // foreground + 16 x background

// Interior of the play field, in absolute cells.
constexpr int kVeldLinks = 11;
// Columns 11 to 59 and rows 13 to 29 lie just inside the frame, both ends included: 49 columns by
// 17 rows, 833 cells.
constexpr int kVeldRechts = 59;
constexpr int kVeldBoven = 13;
constexpr int kVeldOnder = 29;

class MainTest : public ::testing::Test {
 protected:
  void SetUp() override { emu::test::reset_console(80, 40); }
  void TearDown() override { emu::test::reset_console(80, 40); }

  // A console that showed other colours and text before the game.
  static void scribble() {
    set_kleur(GEEL, BLAUW);
    wis();
    for (int y = 0; y < 40; ++y) {
      ga_naar(0, y);
      std::cout << std::string(80, 'x');
    }
    set_kleur(LICHTROOD, GROEN);
  }

  static std::vector<emu::Cell> cells() {
    const emu::ScreenBuffer& screen = emu::test::screen();
    std::vector<emu::Cell> all;
    for (int y = 0; y < screen.height(); ++y)
      for (int x = 0; x < screen.width(); ++x) all.push_back(screen.cell(x, y));
    return all;
  }
};

// The board is copied before the first mover is drawn, so the interior should hold just obstacles,
// bonuses and blanks: 833 - 45 = 788 blanks. Counting the blanks as well catches a stray glyph.
// Each run starts from a reset console.
TEST_F(MainTest, SetUpPlacesExactlyThirtyObstaclesAndFifteenBonuses) {
  for (int run = 0; run < 3; ++run) {
    emu::test::reset_console(80, 40);
    const support::Board board = support::board_after_setup();
    int blokken = 0;
    int bonussen = 0;
    int blanco = 0;
    for (int y = kVeldBoven; y <= kVeldOnder; ++y) {
      for (int x = kVeldLinks; x <= kVeldRechts; ++x) {
        const emu::Cell c = board.at(x, y);
        // A glyph above 127 would be negative in a signed char and not equal the cell's byte,
        // hence the casts; a true comparison adds 1.
        blokken += c.ch == static_cast<unsigned char>(BLOK3) && c.attr == kWitOpZwart;
        bonussen += c.ch == static_cast<unsigned char>(TILDE) && c.attr == LICHTGROEN;
        blanco += c.ch == ' ';
      }
    }
    EXPECT_EQ(blokken, 30);
    EXPECT_EQ(bonussen, 15);
    EXPECT_EQ(blanco, 49 * 17 - 45);
  }
}

// An 'x' left over or a background other than black means a cell that was not cleared. The
// foreground is checked just on blanks, because drawn glyphs come in several colours.
TEST_F(MainTest, ScreenIsClearedWhiteOnBlackWhateverItShowedBefore) {
  scribble();
  const support::Board board = support::board_after_setup();
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 80; ++x) {
      const emu::Cell c = board.at(x, y);
      EXPECT_NE(c.ch, 'x') << x << "," << y;
      EXPECT_EQ(c.attr >> 4, ZWART) << x << "," << y;
      if (c.ch == ' ') {
        EXPECT_EQ(c.attr, kWitOpZwart) << x << "," << y;
      }
    }
  }
}

TEST_F(MainTest, LegendLinesBeginWithThreeBlanksWhiteOnBlack) {
  scribble();
  const support::Board board = support::board_after_setup();
  for (int y = 5; y <= 7; ++y) {
    for (int x = 8; x <= 10; ++x) {
      EXPECT_EQ(board.at(x, y).ch, ' ') << x << "," << y;
      EXPECT_EQ(board.at(x, y).attr, kWitOpZwart) << x << "," << y;
    }
    // Text in column 11 shows that the line was written and that the blanks number exactly three.
    EXPECT_NE(board.at(11, y).ch, ' ') << y;
  }
}

// Looks for the farewell's 26 characters at columns 14 to 39 of row 23, stopping at the first that
// differs. The clock hook below uses it to tell the closing pause from earlier waits.
bool farewell_shown() {
  const std::string bedankt = "bedankt voor het meespelen";
  for (std::size_t i = 0; i < bedankt.size(); ++i)
    if (emu::test::screen().cell(14 + static_cast<int>(i), 23).ch != bedankt[i]) return false;
  return true;
}

TEST_F(MainTest, CursorStaysHiddenThroughThePauseAndIsShownAtRow26Column0) {
  zet_in_wachtrij({toets(TOETS_ESCAPE, true)});
  // Time moves one tick per reading, so a wait passes without real delay and leaves about as many
  // samples as it has ticks; the 2000 asked for below stand for a pause of roughly 2000 ticks or
  // more.
  std::int32_t now = 0;
  std::vector<emu::CursorState> pause;
  emu::test::set_clock([&] {
    if (farewell_shown()) pause.push_back(emu::test::screen().cursor());
    return now++;
  });
  EXPECT_EQ(support::run_main(), 0);
  // The hook refers to now and pause, so it is removed while they still exist and before an ASSERT
  // can leave the test.
  emu::test::set_clock(nullptr);

  ASSERT_GE(pause.size(), 2000u);
  for (const emu::CursorState& c : pause) {
    ASSERT_FALSE(c.visible);
    ASSERT_EQ(c.x, 0);
    ASSERT_EQ(c.y, 26);
  }
  const emu::CursorState end = emu::test::screen().cursor();
  EXPECT_TRUE(end.visible);
  EXPECT_EQ(end.x, 0);
  EXPECT_EQ(end.y, 26);
}

// Keys queued before the game, each taken by one pass; only Escape's press
// ends the loop, leaving the key behind it in the queue.
struct EindeGeval {
  const char* naam;
  std::vector<INPUT_RECORD> toetsen;
};

void PrintTo(const EindeGeval& g, std::ostream* os) { *os << g.naam; }

class EindeVanHetSpel : public MainTest, public ::testing::WithParamInterface<EindeGeval> {};

// X is queued behind the case's own keys and must be the one record left. In "release first", a
// loop ended by the release would leave the Escape press and X, so n would be 2; reading on past
// the press would leave none.
TEST_P(EindeVanHetSpel, OnlyEscapesPressEndsTheGame) {
  std::vector<INPUT_RECORD> toetsen = GetParam().toetsen;
  toetsen.push_back(toets('X', true));
  zet_in_wachtrij(toetsen);
  std::int32_t now = 0;
  emu::test::set_clock([&] { return now++; });
  EXPECT_EQ(support::run_main(), 0);
  emu::test::set_clock(nullptr);

  INPUT_RECORD over[4];
  DWORD n = 0;
  ASSERT_TRUE(PeekConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), over, 4, &n));
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(over[0].Event.KeyEvent.wVirtualKeyCode, 'X');
}

// With an argument main answers it and ends without a single console call:
// the console (and so the terminal behind it) stays as it was.
TEST_F(MainTest, AnArgumentIsAnsweredWithoutTouchingTheConsole) {
  scribble();
  const std::vector<emu::Cell> before = cells();
  zet_in_wachtrij({toets(TOETS_ESCAPE, true)});
  int calls = 0;
  emu::test::watch_calls([&](emu::Call) { ++calls; });
  // Console calls and clock readings share one counter, so a zero at the end rules out both.
  emu::test::set_clock([&] { return ++calls; });
  for (const auto& [argument, status] : std::vector<std::pair<std::string, int>>{
           {"--version", 0}, {"--help", 0}, {"-h", 0}, {"--bogus", 2}}) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Answers with status 0 go to standard output and the unknown option's, with status 2, to
    // standard error; the other stream must stay empty.
    EXPECT_EQ(support::run_main({argument}), status) << argument;
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE((status == 0 ? out : err).find("versie4_oef4"), std::string::npos) << argument;
    EXPECT_EQ((status == 0 ? err : out), "") << argument;
  }
  // The hooks come off first, because the peek below is itself a console call and calls is a
  // local.
  emu::test::watch_calls(nullptr);
  emu::test::set_clock(nullptr);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(cells() == before);
  INPUT_RECORD wachtend[2];
  DWORD n = 0;
  ASSERT_TRUE(PeekConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), wachtend, 2, &n));
  EXPECT_EQ(n, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Toetsen, EindeVanHetSpel,
    ::testing::Values(EindeGeval{"press", {toets(TOETS_ESCAPE, true)}},
                      EindeGeval{"release first",
                                 {toets(TOETS_ESCAPE, false), toets(TOETS_ESCAPE, true)}},
                      EindeGeval{"two releases",
                                 {toets(TOETS_ESCAPE, false), toets(TOETS_ESCAPE, false),
                                  toets(TOETS_ESCAPE, true)}},
                      EindeGeval{"shift around",
                                 {toets(TOETS_SHIFT, true), toets(TOETS_SHIFT, false),
                                  toets(TOETS_ESCAPE, true)}}),
    [](const ::testing::TestParamInfo<EindeGeval>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "two releases"
      // becomes two_releases.
      std::string naam = info.param.naam;
      for (char& c : naam)
        if (c == ' ') c = '_';
      return naam;
    });

}  // namespace
