// A long game with random keys typed into the real binary: its memory stays
// flat, and what the terminal shows obeys the game's rules all along: the
// walls stay where they were and no mover ever stands on one, the frames
// and the legend stay whole, no more than the two movers show, bonuses only
// go, and the scores at the end are the bonuses that went.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "harness/game_screen.h"
#include "harness/proc_figures.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

using namespace game;
using Clock = std::chrono::steady_clock;

constexpr auto kSoak = std::chrono::seconds(150);
// What the resident set may grow by over the whole soak.
constexpr long kGrowthLimitKb = 512;

// Every key the game steers with, and others it must ignore; no Escape,
// and none of the keys that make the terminal send a signal.
const std::vector<std::string> kKeys = {
    keys::kUp, keys::kDown, keys::kRight, keys::kLeft, " ",       "3",        "e",
    "f",       "c",         "s",          "E",         "F",       "C",        "S",
    "a",       "x",         "7",          "\r",        "\t",      "\x7f",     "\033OP",
    "\033[5~", "\033[H",    "\033[1;5C",  "\xc3\xa9",  "\033[3~", "\033[1;2A"};

long resident_kb(pid_t pid) { return static_cast<long>(proc_value(pid, "status", "VmRSS:")); }

using Cells = std::set<std::pair<int, int>>;

Cells cells_showing(const TerminalScreen& screen, const Box& box, const std::string& glyph) {
  Cells found;
  for (int row = box.top; row <= box.bottom; ++row)
    for (int col = box.left; col <= box.right; ++col)
      if (screen.cell(col, row).text == glyph) found.insert({col, row});
  return found;
}

// The rules, checked on each screen the terminal shows. Remembers the
// first break of each kind.
class Rules {
 public:
  explicit Rules(const TerminalScreen& screen)
      : walls_(cells_showing(screen, kSpeelveld, kBlok)),
        legend_(legend_of(screen)),
        bonuses_(count_inside(screen, kSpeelveld, kTilde)) {}

  void check(const TerminalScreen& screen) {
    ++checks_;
    const Cells walls = cells_showing(screen, kSpeelveld, kBlok);
    if (walls != walls_) note("the walls changed", screen);
    for (const auto& [col, row] : walls_) {
      const Cell c = screen.cell(col, row);
      if (c.text == kSchildpad || c.text == kSchild) note("a mover on a wall", screen);
    }
    const int movers = static_cast<int>(cells_showing(screen, kSpeelveld, kSchildpad).size() +
                                        cells_showing(screen, kSpeelveld, kSchild).size());
    if (movers > 2) note("more than two movers", screen);
    if (legend_of(screen) != legend_) note("the legend changed", screen);
    const int bonuses = count_inside(screen, kSpeelveld, kTilde);
    if (bonuses > bonuses_) note("a bonus came back", screen);
    bonuses_ = bonuses;
  }

  int bonuses() const { return bonuses_; }
  long checks() const { return checks_; }
  const std::vector<std::string>& broken() const { return broken_; }

 private:
  static std::vector<std::string> legend_of(const TerminalScreen& screen) {
    std::vector<std::string> rows;
    for (int row = kLegende.top; row <= kLegende.bottom; ++row)
      rows.push_back(screen.text(kLegende.left, row, kLegende.right - kLegende.left + 1));
    return rows;
  }
  void note(const std::string& what, const TerminalScreen& screen) {
    if (seen_.insert(what).second) broken_.push_back(what + ":\n" + screen.dump());
  }

  Cells walls_;
  std::vector<std::string> legend_;
  int bonuses_;
  long checks_ = 0;
  std::set<std::string> seen_;
  std::vector<std::string> broken_;
};

int score_on(const TerminalScreen& screen, int row) {
  const std::string text = "aantal gesprokkelde bonussen bedraagt ";
  const std::string line = screen.row(row);
  if (line.compare(14, text.size(), text) != 0) return -1;
  return std::stoi(line.substr(14 + text.size()));
}

TEST(Soak, RandomKeysForMinutesKeepTheRulesAndTheMemoryFlat) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  PtySession s(GAME_BINARY, kCols, kRows);
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  Rules rules(s.screen());
  const int bonuses_at_start = rules.bonuses();
  const long start_kb = resident_kb(s.pid());
  ASSERT_GT(start_kb, 0);

  const auto end = Clock::now() + kSoak;
  long typed = 0;
  while (Clock::now() < end && s.running()) {
    s.type(kKeys[random() % kKeys.size()]);
    ++typed;
    // The game takes one key event a pass, about ten a second, and a key
    // is two to four events: keys come slower than that on average, so the
    // queue stays short, and now and then in a quick burst.
    const auto pause =
        Clock::now() +
        std::chrono::milliseconds(random() % 4 == 0 ? 20 + random() % 80 : 300 + random() % 500);
    s.wait_until(
        [&] {
          rules.check(s.screen());
          return Clock::now() >= pause;
        },
        std::chrono::seconds(5));
  }
  ASSERT_TRUE(s.running()) << s.screen().dump();
  const long end_kb = resident_kb(s.pid());

  s.type(" 3");
  s.run_for(std::chrono::milliseconds(500));
  rules.check(s.screen());
  const int bonuses_gone = bonuses_at_start - rules.bonuses();
  s.type(keys::kEscape);
  ASSERT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); }, std::chrono::seconds(30)))
      << s.screen().dump();
  s.run_for(std::chrono::milliseconds(200));
  const int score1 = score_on(s.screen(), 20);
  const int score2 = score_on(s.screen(), 21);
  EXPECT_TRUE(s.wait_exit().exited_with(0));

  std::cout << "[ soak     ] " << typed << " keys, " << rules.checks() << " screens checked, VmRSS "
            << start_kb << " kB at the start, " << end_kb << " kB at the end\n";
  for (const std::string& broken : rules.broken()) ADD_FAILURE() << broken;
  EXPECT_LE(end_kb - start_kb, kGrowthLimitKb);
  ASSERT_GE(score1, 0) << s.screen().dump();
  ASSERT_GE(score2, 0) << s.screen().dump();
  EXPECT_LE(score1 + score2, 15);
  EXPECT_EQ(score1 + score2, bonuses_gone);
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");
}

}  // namespace
}  // namespace e2e
