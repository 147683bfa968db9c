/*
 * Checks the play field through the screen: a Veld draws or places something, and the tests read
 * the cells back with the console's own queries. Positions given to a Veld count from its top left
 * corner, so (x, y) lands at column L + x, row B + y, while the reading side uses absolute cells.
 * Random placement is made repeatable by seeding std::rand just before it, which also lets a test
 * work out the expected cells itself.
 */
#include "spel/veld.h"

#include <cstdlib>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "support/console_fixture.h"

namespace {

using VeldTest = ConsoleTest;

// Absolute cells of the play field used by the game.
constexpr int L = 10, B = 12, R = 60, O = 30;

std::vector<Punt> interior_cells_holding(char teken) {
  std::vector<Punt> cellen;
  for (int y = B + 1; y < O; ++y)
    for (int x = L + 1; x < R; ++x)
      if (get_karakter(x, y) == teken) cellen.push_back(Punt(x, y));
  return cellen;
}

TEST_F(VeldTest, FrameIsDrawnWhiteOnBlackAndTheInteriorIsLeftAlone) {
  // A letter written before the frame would vanish if drawing the frame also filled the inside; it
  // accounts for the one cell missing from 49 x 17 below.
  ga_naar(30, 20);
  std::cout << 'i';
  Veld veld(L, B, R, O);
  veld.teken_kader();
  auto is_kader = [](int x, int y) {
    return get_karakter(x, y) == BLOK3 && get_voorgrondkleur(x, y) == WIT &&
           get_achtergrondkleur(x, y) == ZWART;
  };
  for (int x = L; x <= R; ++x) {
    EXPECT_TRUE(is_kader(x, B)) << x;
    EXPECT_TRUE(is_kader(x, O)) << x;
  }
  for (int y = B + 1; y < O; ++y) {
    EXPECT_TRUE(is_kader(L, y)) << y;
    EXPECT_TRUE(is_kader(R, y)) << y;
  }
  EXPECT_EQ(interior_cells_holding(' ').size(), 49u * 17u - 1u);
  EXPECT_EQ(get_karakter(30, 20), 'i');
  EXPECT_EQ(get_karakter(L - 1, B), ' ');
  EXPECT_EQ(get_karakter(R + 1, O), ' ');
  EXPECT_EQ(get_karakter(L, O + 1), ' ');
}

TEST_F(VeldTest, PlacementsAtACellUseRelativeCoordinatesAndTheirColours) {
  Veld veld(L, B, R, O);
  veld.plaats_blok(Punt(1, 1));
  veld.plaats_bonus(Punt(4, 2));
  veld.plaats_iets(Punt(0, 0), SCHILDPAD, GEEL);
  EXPECT_EQ(get_karakter(L + 1, B + 1), BLOK3);
  EXPECT_EQ(get_voorgrondkleur(L + 1, B + 1), WIT);
  EXPECT_EQ(get_karakter(L + 4, B + 2), TILDE);
  EXPECT_EQ(get_voorgrondkleur(L + 4, B + 2), LICHTGROEN);
  EXPECT_EQ(get_karakter(L, B), SCHILDPAD);
  EXPECT_EQ(get_voorgrondkleur(L, B), GEEL);
  EXPECT_EQ(get_achtergrondkleur(L, B), ZWART);
}

struct Inhoud {
  char teken;
  bool muur;
  bool bonus;
};

void PrintTo(const Inhoud& i, std::ostream* os) {
  *os << "teken " << static_cast<int>(static_cast<unsigned char>(i.teken))
      << (i.muur ? ", muur" : "") << (i.bonus ? ", bonus" : "");
}

class VeldVragen : public ConsoleTest, public ::testing::WithParamInterface<Inhoud> {};

TEST_P(VeldVragen, WallAndBonusHoldForExactlyOneByteEach) {
  const Inhoud i = GetParam();
  Veld veld(L, B, R, O);
  // Copied before the glyph is placed, yet it must give the same answers: what a cell holds is
  // asked of the screen, not remembered in the object.
  const Veld kopie = veld;
  veld.plaats_iets(Punt(5, 5), i.teken, WIT);
  EXPECT_EQ(veld.is_muur(Punt(5, 5)), i.muur);
  EXPECT_EQ(veld.is_bonus(Punt(5, 5)), i.bonus);
  EXPECT_EQ(kopie.is_muur(Punt(5, 5)), i.muur);
  EXPECT_EQ(kopie.is_bonus(Punt(5, 5)), i.bonus);
}

// The last two bytes are 178 and 126 with the top bit flipped, 50 and 254, so a comparison that
// drops that bit fails here.
INSTANTIATE_TEST_SUITE_P(Tekens, VeldVragen,
                         ::testing::Values(Inhoud{BLOK3, true, false}, Inhoud{TILDE, false, true},
                                           Inhoud{' ', false, false},
                                           Inhoud{SCHILDPAD, false, false},
                                           Inhoud{SCHILD, false, false}, Inhoud{'A', false, false},
                                           Inhoud{BLOK2, false, false}, Inhoud{BLOK4, false, false},
                                           Inhoud{static_cast<char>(178 - 128), false, false},
                                           Inhoud{static_cast<char>(126 + 128), false, false}));

TEST_F(VeldTest, FrameCellsAreWalls) {
  Veld veld(L, B, R, O);
  veld.teken_kader();
  for (int x = 0; x <= R - L; ++x) {
    EXPECT_TRUE(veld.is_muur(Punt(x, 0)));
    EXPECT_TRUE(veld.is_muur(Punt(x, O - B)));
  }
  EXPECT_TRUE(veld.is_muur(Punt(0, 9)));
  EXPECT_TRUE(veld.is_muur(Punt(R - L, 9)));
  EXPECT_FALSE(veld.is_muur(Punt(1, 1)));
}

// With w = 49 and h = 17, a draw d gives column d % 49 + 1, from 1 to 49, or row d % 17 + 1, from
// 1 to 17. Reseeding replays the same draws: the bonus takes the cell from d1 and d2, then the
// obstacle finds it taken and goes on to d3 and d4.
TEST_F(VeldTest, FirstCandidateDrawsRowThenColumnAndRetriesDrawColumnThenRow) {
  Veld veld(L, B, R, O);
  veld.teken_kader();
  const int w = R - L - 1, h = O - B - 1;
  std::srand(1234);
  const int d1 = std::rand(), d2 = std::rand(), d3 = std::rand(), d4 = std::rand();
  const Punt eerste(d2 % w + 1, d1 % h + 1);
  const Punt tweede(d3 % w + 1, d4 % h + 1);
  // If both candidates were one cell, the retry would fail as well and a further pair would be
  // drawn.
  ASSERT_FALSE(eerste.x == tweede.x && eerste.y == tweede.y);

  std::srand(1234);
  veld.plaats_bonus();
  EXPECT_EQ(get_karakter(L + eerste.x, B + eerste.y), TILDE);

  // With the first candidate taken, the placement lands on the retry.
  std::srand(1234);
  veld.plaats_blok();
  EXPECT_EQ(get_karakter(L + eerste.x, B + eerste.y), TILDE);
  EXPECT_EQ(get_karakter(L + tweede.x, B + tweede.y), BLOK3);
}

// Columns 3, 6 and so on to 48 stay free, 16 in each of 17 rows, so 272 cells; 40 placements must
// leave 232.
TEST_F(VeldTest, RandomPlacementsNeverLandOnANonBlank) {
  Veld veld(L, B, R, O);
  veld.teken_kader();
  // Everything in the interior taken but every third cell of a row.
  const char bezet[] = {BLOK3, TILDE, SCHILDPAD, SCHILD, 'x'};
  int n = 0;
  for (int y = 1; y < O - B; ++y)
    for (int x = 1; x < R - L; ++x)
      if (x % 3 != 0) veld.plaats_iets(Punt(x, y), bezet[n++ % 5], WIT);
  const std::size_t vrij = interior_cells_holding(' ').size();
  std::srand(99);
  for (int i = 0; i < 40; ++i) i % 2 ? veld.plaats_blok() : veld.plaats_bonus();
  EXPECT_EQ(interior_cells_holding(' ').size(), vrij - 40);
  // Restarting n replays the same cycle of glyphs, so each occupied cell is compared with what was
  // put there.
  n = 0;
  for (int y = 1; y < O - B; ++y)
    for (int x = 1; x < R - L; ++x)
      if (x % 3 != 0) {
        EXPECT_EQ(get_karakter(L + x, B + y), bezet[n++ % 5]);
      }
  for (int x = L; x <= R; ++x) EXPECT_EQ(get_karakter(x, B), BLOK3);
}

// One free cell among 833 can take many retries to hit, so a search that gave up early would fail.
// Relative (37, 11) is column 47, row 23.
TEST_F(VeldTest, TheLastBlankCellIsFound) {
  Veld veld(L, B, R, O);
  veld.teken_kader();
  for (int y = 1; y < O - B; ++y)
    for (int x = 1; x < R - L; ++x)
      if (!(x == 37 && y == 11)) veld.plaats_blok(Punt(x, y));
  std::srand(5);
  veld.plaats_bonus();
  EXPECT_EQ(get_karakter(L + 37, B + 11), TILDE);
  EXPECT_TRUE(interior_cells_holding(' ').empty());
}

// Wipes the screen first, so a second call does not build on the first board. The result covers
// the frame too: 51 columns by 19 rows, 969 characters.
std::string board_after_setup(unsigned seed) {
  set_kleur(WIT, ZWART);
  wis();
  Veld veld(L, B, R, O);
  veld.teken_kader();
  std::srand(seed);
  for (int i = 0; i < 30; ++i) veld.plaats_blok();
  for (int i = 0; i < 15; ++i) veld.plaats_bonus();
  std::string s;
  for (int y = B; y <= O; ++y)
    for (int x = L; x <= R; ++x) s += get_karakter(x, y);
  return s;
}

TEST_F(VeldTest, SameSeedSamePlacements) {
  const std::string a = board_after_setup(2026);
  const std::string b = board_after_setup(2026);
  const std::string c = board_after_setup(2027);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(interior_cells_holding(TILDE).size(), 15u);
}

TEST_F(VeldTest, TextStartsAtRelativeColumnThreeAndRunsOverTheFrame) {
  Veld legende(5, 3, 65, 8);
  legende.teken_kader();
  legende.schrijf_tekst(1, "Legende:", GEEL);
  EXPECT_EQ(get_karakter(7, 4), ' ');
  EXPECT_EQ(get_karakter(8, 4), 'L');
  EXPECT_EQ(get_karakter(15, 4), ':');
  EXPECT_EQ(get_voorgrondkleur(8, 4), GEEL);
  EXPECT_EQ(get_karakter(16, 4), ' ');

  const std::string lang(70, 'z');
  // From column 8, 70 characters reach column 77: the text is not cut at the frame in column 65.
  legende.schrijf_tekst(2, lang, WIT);
  EXPECT_EQ(get_karakter(65, 5), 'z') << "over the right frame";
  EXPECT_EQ(get_karakter(77, 5), 'z');
  EXPECT_EQ(get_karakter(78, 5), ' ');
}

}  // namespace
