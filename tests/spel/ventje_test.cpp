/*
 * Drives a mover with a key code through verander_richting and then a stap, and judges it by what
 * the screen shows. The glyph's place is found by scanning the field, its colour is read from the
 * cell, and the count of bonuses is had by letting the mover write its score line. What a mover
 * meets is read from the screen as well, so the order in which things are drawn, and in which two
 * movers step, decides the outcome. On the emulated console a clock supplied by the test also
 * times the blink.
 */
#include "spel/ventje.h"

#include <iostream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/console_fixture.h"

namespace {

// The play field of the game; cells below are relative to its corner.
constexpr int L = 10, B = 12, R = 60, O = 30;

class VentjeTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    veld.teken_kader();
  }

  static char op(Punt p) { return get_karakter(L + p.x, B + p.y); }
  static int kleur_op(Punt p) { return get_voorgrondkleur(L + p.x, B + p.y); }

  // Where the mover's glyph stands, found on the screen.
  static std::vector<Punt> schildpadden() {
    // Scans row by row, so the highest glyph comes first; VentjeSturen counts on that order to
    // tell its two movers apart.
    std::vector<Punt> gevonden;
    for (int y = 1; y < O - B; ++y)
      for (int x = 1; x < R - L; ++x)
        if (op(Punt(x, y)) == SCHILDPAD) gevonden.push_back(Punt(x, y));
    return gevonden;
  }

  // The score, as the mover writes it on an otherwise empty row.
  static std::string score_van(Ventje& v) {
    // Row 35 lies below the field, whose last row is 30. It is blanked again afterwards, so a
    // second mover's score starts on an empty row.
    ga_naar(0, 35);
    v.schrijf_score();
    std::string regel;
    for (int x = 0; x < 80; ++x) regel += get_karakter(x, 35);
    ga_naar(0, 35);
    std::cout << std::string(79, ' ');
    // Trims the blanks after the number; on an empty row npos + 1 wraps to 0 and gives an empty
    // string.
    return regel.substr(0, regel.find_last_not_of(' ') + 1);
  }

  Veld veld{L, B, R, O};
};

void verwacht_op(Punt p, std::vector<Punt> gevonden, const char* wanneer) {
  // Exactly one glyph also shows that the mover left no second one behind. This ASSERT ends the
  // helper alone, not the calling test, and keeps gevonden[0] from being read when nothing was
  // found.
  ASSERT_EQ(gevonden.size(), 1u) << wanneer;
  EXPECT_EQ(gevonden[0].x, p.x) << wanneer;
  EXPECT_EQ(gevonden[0].y, p.y) << wanneer;
}

struct StapGeval {
  const char* naam;
  std::vector<std::pair<Punt, char>> inhoud;
  int toets;
  Punt na_een;   // cell after the first step
  Punt na_twee;  // after a second step: shows the direction kept
  int score;
};

std::ostream& operator<<(std::ostream& o, const StapGeval& g) { return o << g.naam; }

class VentjeStap : public VentjeTest, public ::testing::WithParamInterface<StapGeval> {};

TEST_P(VentjeStap, OneStepThenAnother) {
  const StapGeval g = GetParam();
  for (const auto& [cel, teken] : g.inhoud) veld.plaats_iets(cel, teken, WIT);
  Ventje v(veld, GEEL, Punt(5, 5));
  v.verander_richting(g.toets);
  v.stap();
  verwacht_op(g.na_een, schildpadden(), "after one step");
  EXPECT_EQ(kleur_op(g.na_een), GEEL);
  if (g.na_een.x != 5 || g.na_een.y != 5) {
    EXPECT_EQ(op(Punt(5, 5)), ' ') << "the cell left behind is erased";
  }
  v.stap();
  verwacht_op(g.na_twee, schildpadden(), "after two steps");
  EXPECT_EQ(score_van(v), "aantal gesprokkelde bonussen bedraagt " + std::to_string(g.score));
}

const Punt kMidden(5, 5);

// The second cell shows whether a turn lasts: with a wall at (6, 5) the mover turns and moves
// within a single step to (4, 5), then goes on to (3, 5). With walls on both sides it is at (5, 5)
// after both steps. A release arrives as the negative of the key's code and so matches none of the
// mover's keys.
INSTANTIATE_TEST_SUITE_P(
    Gevallen, VentjeStap,
    ::testing::Values(
        StapGeval{"free way right", {}, TOETS_RECHTS, Punt(6, 5), Punt(7, 5), 0},
        StapGeval{"free way up", {}, TOETS_OP, Punt(5, 4), Punt(5, 3), 0},
        StapGeval{"wall ahead turns and moves back",
                  {{Punt(6, 5), BLOK3}},
                  TOETS_RECHTS,
                  Punt(4, 5),
                  Punt(3, 5),
                  0},
        StapGeval{"walls both sides: stays and stands",
                  {{Punt(6, 5), BLOK3}, {Punt(4, 5), BLOK3}},
                  TOETS_RECHTS,
                  kMidden,
                  kMidden,
                  0},
        StapGeval{"bonus ahead counted once",
                  {{Punt(6, 5), TILDE}},
                  TOETS_RECHTS,
                  Punt(6, 5),
                  Punt(7, 5),
                  1},
        StapGeval{"turning back onto a bonus counts it",
                  {{Punt(4, 5), TILDE}, {Punt(6, 5), BLOK3}},
                  TOETS_RECHTS,
                  Punt(4, 5),
                  Punt(3, 5),
                  1},
        StapGeval{"another mover's glyph is walked onto",
                  {{Punt(6, 5), SCHILD}},
                  TOETS_RECHTS,
                  Punt(6, 5),
                  Punt(7, 5),
                  0},
        StapGeval{"no key: stands and is redrawn in place", {}, 0, kMidden, kMidden, 0},
        StapGeval{"a release changes nothing", {}, -TOETS_RECHTS, kMidden, kMidden, 0},
        StapGeval{"another mover's key changes nothing", {}, 'F', kMidden, kMidden, 0}));

TEST_F(VentjeTest, BouncesOffTheFrame) {
  // Starts in the last column inside the frame, 49; the wall is at 50, so the step ends in 48.
  Ventje v(veld, GEEL, Punt(R - L - 1, 3));
  v.verander_richting(TOETS_RECHTS);
  v.stap();
  verwacht_op(Punt(R - L - 2, 3), schildpadden(), "after the bounce");
  EXPECT_EQ(op(Punt(R - L, 3)), BLOK3) << "the frame is untouched";
}

TEST_F(VentjeTest, BonusLeftBehindIsBlankAndScoresNoMore) {
  veld.plaats_bonus(Punt(6, 5));
  Ventje v(veld, GEEL, kMidden);
  v.verander_richting(TOETS_RECHTS);
  v.stap();
  v.stap();
  EXPECT_EQ(op(Punt(6, 5)), ' ');
  v.verander_richting(TOETS_LINKS);
  v.stap();
  v.stap();
  EXPECT_EQ(score_van(v), "aantal gesprokkelde bonussen bedraagt 1");
}

TEST_F(VentjeTest, StartCellOnAnObstacleOrBonusIsWipedWithoutScoring) {
  veld.plaats_blok(Punt(3, 3));
  veld.plaats_bonus(Punt(8, 8));
  Ventje a(veld, GEEL, Punt(3, 3));
  Ventje b(veld, LICHTROOD, Punt(8, 8));
  // No key has been given yet, so this first step draws the mover in place; the step down then
  // blanks the start cell. An obstacle or bonus under the start neither blocks nor counts.
  a.stap();
  b.stap();
  a.verander_richting(TOETS_NEER);
  b.verander_richting(TOETS_NEER);
  a.stap();
  b.stap();
  EXPECT_EQ(op(Punt(3, 3)), ' ');
  EXPECT_EQ(op(Punt(8, 8)), ' ');
  EXPECT_EQ(score_van(a), "aantal gesprokkelde bonussen bedraagt 0");
  EXPECT_EQ(score_van(b), "aantal gesprokkelde bonussen bedraagt 0");
}

TEST_F(VentjeTest, TwoMoversShareACellAndTheOneThatDrewLastIsShown) {
  Ventje een(veld, GEEL, Punt(5, 5));
  Ventje twee(veld, LICHTROOD, Punt(7, 5), 'E', 'F', 'C', 'S', '3');
  // Both head for (6, 5), from columns 5 and 7, and twee steps last, so its colour is on top.
  een.verander_richting(TOETS_RECHTS);
  twee.verander_richting('S');
  een.stap();
  twee.stap();
  verwacht_op(Punt(6, 5), schildpadden(), "both on one cell");
  EXPECT_EQ(kleur_op(Punt(6, 5)), LICHTROOD);
  // They walk through each other; the second's erase blanks the first.
  een.stap();
  twee.stap();
  EXPECT_EQ(op(Punt(7, 5)), SCHILDPAD);
  EXPECT_EQ(kleur_op(Punt(7, 5)), GEEL);
  EXPECT_EQ(op(Punt(5, 5)), SCHILDPAD);
  EXPECT_EQ(kleur_op(Punt(5, 5)), LICHTROOD);
}

TEST_F(VentjeTest, BothOntoOneBonusInOnePassTheFirstCollectsIt) {
  veld.plaats_bonus(Punt(6, 5));
  Ventje een(veld, GEEL, Punt(5, 5));
  Ventje twee(veld, LICHTROOD, Punt(7, 5), 'E', 'F', 'C', 'S', '3');
  een.verander_richting(TOETS_RECHTS);
  twee.verander_richting('S');
  een.stap();
  twee.stap();
  EXPECT_EQ(score_van(een), "aantal gesprokkelde bonussen bedraagt 1");
  EXPECT_EQ(score_van(twee), "aantal gesprokkelde bonussen bedraagt 0");
  EXPECT_EQ(op(Punt(6, 5)), SCHILDPAD);
}

struct Sturen {
  int toets;
  // An offset from the start cell, not a cell. Except for TOETS_NEER itself, (0, 1) means the code
  // was ignored and the mover went on down.
  Punt na_stap;
};

void PrintTo(const Sturen& s, std::ostream* os) {
  *os << "toets " << s.toets << " naar (" << s.na_stap.x << ", " << s.na_stap.y << ")";
}

class VentjeSturen : public VentjeTest, public ::testing::WithParamInterface<Sturen> {};

TEST_P(VentjeSturen, OwnKeysSteerOtherCodesDoNot) {
  const Sturen s = GetParam();
  Ventje standaard(veld, GEEL, Punt(5, 5));
  Ventje letters(veld, LICHTROOD, Punt(20, 10), 69, 70, 67, 83, 51);
  // Both first walk down, so that "unchanged" and "stand still" differ.
  standaard.verander_richting(TOETS_NEER);
  letters.verander_richting('C');
  standaard.verander_richting(s.toets);
  letters.verander_richting(s.toets);
  standaard.stap();
  letters.stap();
  const std::vector<Punt> gevonden = schildpadden();
  // The mover with the default keys stays in rows 4 to 6 and the other near row 10, so gevonden[0]
  // is the former.
  ASSERT_EQ(gevonden.size(), 2u);
  EXPECT_EQ(gevonden[0].x, 5 + s.na_stap.x);
  EXPECT_EQ(gevonden[0].y, 5 + s.na_stap.y);
  EXPECT_EQ(kleur_op(gevonden[0]), GEEL);
}

INSTANTIATE_TEST_SUITE_P(
    Toetsen, VentjeSturen,
    ::testing::Values(Sturen{TOETS_OP, Punt(0, -1)}, Sturen{TOETS_RECHTS, Punt(1, 0)},
                      Sturen{TOETS_NEER, Punt(0, 1)}, Sturen{TOETS_LINKS, Punt(-1, 0)},
                      Sturen{TOETS_SPATIE, Punt(0, 0)}, Sturen{-TOETS_OP, Punt(0, 1)},
                      Sturen{0, Punt(0, 1)}, Sturen{'E', Punt(0, 1)}, Sturen{'3', Punt(0, 1)},
                      Sturen{TOETS_NUM_3, Punt(0, 1)}, Sturen{TOETS_ESCAPE, Punt(0, 1)}));

TEST_F(VentjeTest, LetterKeysSteerTheSecondMover) {
  const struct {
    int toets;
    Punt stap;
  } gevallen[] = {{'E', Punt(0, -1)}, {'F', Punt(1, 0)}, {'C', Punt(0, 1)},
                  {'S', Punt(-1, 0)}, {'3', Punt(0, 0)}, {TOETS_OP, Punt(0, 0)}};
  for (const auto& g : gevallen) {
    // Wiping removes the previous round's glyph, since verwacht_op accepts exactly one on the
    // field. The frame goes too, but a step from (10, 10) does not reach it.
    set_kleur(WIT, ZWART);
    wis();
    Ventje v(veld, LICHTROOD, Punt(10, 10), 69, 70, 67, 83, 51);
    v.verander_richting(g.toets);
    v.stap();
    verwacht_op(Punt(10 + g.stap.x, 10 + g.stap.y), schildpadden(), "letter keys");
  }
}

TEST_F(VentjeTest, WithDuplicateKeysTheFirstInOrderWins) {
  // The codes stand for up, right, down, left and stop, in that order. Here 40 is given for both
  // up and down, and up is matched first, so 40 leads to (5, 4).
  Ventje v(veld, GEEL, Punt(5, 5), 40, 39, 40, 37, 39);
  v.verander_richting(40);
  v.stap();
  verwacht_op(Punt(5, 4), schildpadden(), "40 is both up and down: up comes first");
  Ventje w(veld, GEEL, Punt(20, 5), 38, 39, 40, 38, 32);
  w.verander_richting(38);
  w.stap();
  EXPECT_EQ(op(Punt(20, 4)), SCHILDPAD) << "up wins over left";
}

TEST_F(VentjeTest, ScoreLineIsTextThenNumberAndNothingAfter) {
  // Columns 6 to 17 hold twelve bonuses, one for each of the twelve steps, so the score has two
  // digits.
  for (int x = 6; x < 18; ++x) veld.plaats_bonus(Punt(x, 5));
  Ventje v(veld, LICHTROOD, Punt(5, 5));
  v.verander_richting(TOETS_RECHTS);
  for (int i = 0; i < 12; ++i) v.stap();
  // White is set so that light red on the score line can come from schrijf_score alone.
  set_kleur(WIT, ZWART);
  ga_naar(14, 20);
  v.schrijf_score();
  const std::string tekst = "aantal gesprokkelde bonussen bedraagt 12";
  for (std::size_t i = 0; i < tekst.size(); ++i) {
    EXPECT_EQ(get_karakter(14 + static_cast<int>(i), 20), tekst[i]) << i;
    EXPECT_EQ(get_voorgrondkleur(14 + static_cast<int>(i), 20), LICHTROOD) << i;
  }
  EXPECT_EQ(get_karakter(14 + static_cast<int>(tekst.size()), 20), ' ');
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info);
  EXPECT_EQ(info.dwCursorPosition.X, 14 + static_cast<int>(tekst.size()));
  EXPECT_EQ(info.dwCursorPosition.Y, 20) << "no line end";
}

TEST_F(VentjeTest, KnipperLeavesTheMoverDrawn) {
  veld.plaats_bonus(Punt(4, 4));
  Ventje v(veld, GEEL, Punt(4, 4));
  v.knipper();
  EXPECT_EQ(op(Punt(4, 4)), SCHILDPAD);
  EXPECT_EQ(kleur_op(Punt(4, 4)), GEEL);
}

#ifdef VERSIE4_EMULATED

TEST_F(VentjeTest, KnipperAlternatesTenTimesHundredMilliseconds) {
  // A clock that moves one tick per reading, noting what the cell shows.
  std::int32_t nu = 1000;
  std::vector<char> gezien;
  emu::test::set_clock([&] {
    gezien.push_back(op(Punt(4, 4)));
    return nu++;
  });
  Ventje v(veld, GEEL, Punt(4, 4));
  v.knipper();
  emu::test::set_clock(nullptr);

  // Runs of one glyph: SCHILD, SCHILDPAD, ... five times each.
  std::vector<std::pair<char, int>> reeksen;
  // Packs the samples into runs: a new pair starts when the glyph changes, so SCHILD, SCHILD,
  // SCHILDPAD becomes (SCHILD, 2), (SCHILDPAD, 1).
  for (char c : gezien) {
    if (reeksen.empty() || reeksen.back().first != c) reeksen.push_back({c, 0});
    ++reeksen.back().second;
  }
  // An eleventh run would appear if the clock were read before the first glyph is drawn, and fewer
  // than ten if two neighbouring phases showed the same glyph.
  ASSERT_EQ(reeksen.size(), 10u);
  for (std::size_t i = 0; i < reeksen.size(); ++i) {
    EXPECT_EQ(reeksen[i].first, i % 2 == 0 ? SCHILD : SCHILDPAD) << i;
    // One reading for the end, then readings up to and including end.
    EXPECT_EQ(reeksen[i].second, 101) << i;
  }
  // The first wait reads 1000 and ends on reading 1100, the next starts at 1101: ten waits of 101
  // readings make 1010.
  EXPECT_EQ(nu - 1000, 1010);
}

#endif

}  // namespace
