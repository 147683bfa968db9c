// The screen half of the toolkit, through the console API: the same tests
// run on the emulated console and on a real one.
#include <iostream>
#include <ostream>
#include <string>

#include "support/console_fixture.h"
#include "support/glyphs.h"

namespace {

// Drives the toolkit's drawing, colour, cursor and clearing calls, then reads cells, attributes
// and cursor state back to check what they did. The two info helpers ask the console afresh on
// each call, so their answer is the state after the call under test. A cell takes the colours that
// are current when it is written, so tests set colours first, then move, write and read. The part
// under VERSIE4_EMULATED makes chosen console calls fail and inspects the emulated screen to see
// how far wis got.
CONSOLE_SCREEN_BUFFER_INFO buffer_info() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  EXPECT_TRUE(GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info));
  return info;
}

CONSOLE_CURSOR_INFO cursor_info() {
  // Zeroed first, so a failed query is reported by the expectation and the caller still gets
  // defined values.
  CONSOLE_CURSOR_INFO info{};
  EXPECT_TRUE(GetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info));
  return info;
}

using Scherm = ConsoleTest;

// A colour pair and the attribute word it must give, with the background in the four bits above
// the foreground: GEEL on BLAUW is 14 + 16 * 1 = 30, ZWART on WIT is 0 + 16 * 15 = 240.
struct Kleuren {
  int voorgrond;
  int achtergrond;
  WORD attribuut;
};

// GoogleTest finds this overload by the argument's type and uses it to name the parameter in
// failure messages, in place of its raw bytes.
void PrintTo(const Kleuren& k, std::ostream* os) {
  *os << "voorgrond " << k.voorgrond << ", achtergrond " << k.achtergrond;
}

class SchermKleur : public ConsoleTest, public ::testing::WithParamInterface<Kleuren> {};

TEST_P(SchermKleur, AttributeIsForegroundPlusSixteenTimesBackground) {
  const Kleuren k = GetParam();
  set_kleur(k.voorgrond, k.achtergrond);
  // This is the attribute for coming writes; the reads below come from the cell, which took its
  // colours when the x was written.
  EXPECT_EQ(buffer_info().wAttributes, k.attribuut);
  ga_naar(3, 4);
  std::cout << 'x';
  EXPECT_EQ(get_voorgrondkleur(3, 4), k.voorgrond);
  EXPECT_EQ(get_achtergrondkleur(3, 4), k.achtergrond);
  EXPECT_EQ(get_voorgrondkleur(Punt(3, 4)), k.voorgrond);
  EXPECT_EQ(get_achtergrondkleur(Punt(3, 4)), k.achtergrond);
}

INSTANTIATE_TEST_SUITE_P(Voorbeelden, SchermKleur,
                         ::testing::Values(Kleuren{WIT, ZWART, 15}, Kleuren{GEEL, ZWART, 14},
                                           Kleuren{LICHTGROEN, ZWART, 10}, Kleuren{ZWART, WIT, 240},
                                           Kleuren{GEEL, BLAUW, 30}));

TEST_F(Scherm, ColourReadersDropTheBitsAboveTheBackground) {
  // 0x4E is background 4 and foreground 14. With the extra bit above them, a reader that only
  // shifted the word right by four would give 0x14, which is 20, instead of 4.
  SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), 0x0100 | 0x4E);
  ga_naar(1, 1);
  std::cout << 'x';
  EXPECT_EQ(get_voorgrondkleur(1, 1), 14);
  EXPECT_EQ(get_achtergrondkleur(1, 1), 4);
}

TEST_F(Scherm, CharacterReadBackInBothForms) {
  set_kleur(GEEL, BLAUW);
  ga_naar(3, 4);
  std::cout << 'q';
  EXPECT_EQ(get_karakter(3, 4), 'q');
  EXPECT_EQ(get_karakter(Punt(3, 4)), static_cast<int>('q'));
}

TEST_F(Scherm, DarkShadeReadsBackAsBlok3WidenedTheSameWay) {
  ga_naar(5, 6);
  std::cout << BLOK3;
  EXPECT_EQ(get_karakter(5, 6), BLOK3);
  EXPECT_EQ(get_karakter(Punt(5, 6)), static_cast<int>(BLOK3));
  // True where plain char is signed: byte 178 is then held as 178 - 256 = -78 and widens to that.
  // Code that compares a read character must therefore use BLOK3 and not 178.
  if (static_cast<char>(-1) < 0) {
    EXPECT_EQ(get_karakter(Punt(5, 6)), -78);
    EXPECT_NE(get_karakter(Punt(5, 6)), 178) << "the bare number never matches a signed char";
  }
}

TEST_F(Scherm, EveryGlyphReadsBackAsItself) {
  // In the order of kAllGlyphs, since both are indexed together. Several codes, 27 among them, are
  // control codes in ASCII, yet each must land in its cell as a glyph.
  const unsigned char codes[] = {207, 155, 184, 126, 16, 17,  30,  31,  26,
                                 27,  24,  25,  29,  18, 176, 177, 178, 219};
  static_assert(sizeof codes == kGlyphCount, "a code for every glyph");
  for (int i = 0; i < kGlyphCount; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(kAllGlyphs[i]), codes[i]) << i;
    ga_naar(i, 2);
    std::cout << kAllGlyphs[i];
  }
  // Read only after all are written, so a glyph that moved the cursor or disturbed a neighbour's
  // cell shows up too.
  for (int i = 0; i < kGlyphCount; ++i) EXPECT_EQ(get_karakter(Punt(i, 2)), kAllGlyphs[i]) << i;
}

TEST_F(Scherm, UnwrittenCellReadsAsBlank) {
  EXPECT_EQ(get_karakter(Punt(40, 20)), ' ');
  EXPECT_EQ(get_karakter(Punt(0, 0)), ' ');
}

TEST_F(Scherm, TwoWritesLandInNeighbouringCells) {
  ga_naar(10, 7);
  std::cout << 'a';
  std::cout << 'b';
  EXPECT_EQ(get_karakter(10, 7), 'a');
  EXPECT_EQ(get_karakter(11, 7), 'b');
  EXPECT_EQ(buffer_info().dwCursorPosition.X, 12);
}

TEST_F(Scherm, BothFormsOfGaNaarMakeTheSameMove) {
  ga_naar(Punt(14, 20));
  COORD a = buffer_info().dwCursorPosition;
  // Moves away in between, so a second form that did nothing could not pass on the position the
  // first one left.
  ga_naar(0, 0);
  ga_naar(14, 20);
  COORD b = buffer_info().dwCursorPosition;
  EXPECT_EQ(a.X, 14);
  EXPECT_EQ(a.Y, 20);
  EXPECT_EQ(b.X, a.X);
  EXPECT_EQ(b.Y, a.Y);
}

TEST_F(Scherm, WisBlanksTheWholeBufferInTheCurrentColoursAndGoesHome) {
  const CONSOLE_SCREEN_BUFFER_INFO info = buffer_info();
  const int breedte = info.dwSize.X;
  const int hoogte = info.dwSize.Y;
  set_kleur(ROOD, GEEL);
  for (int y = 0; y < hoogte; y += 3) {
    // The remainder keeps the column inside the buffer however many rows there are, and spreads
    // the marks over different columns.
    ga_naar(y % breedte, y);
    std::cout << '#';
  }
  // The last cell gets its own mark because steps of three rows can miss it; a fill that stops one
  // cell short would leave it standing.
  ga_naar(breedte - 1, hoogte - 1);
  std::cout << '#';
  // Differs from the colours of the marks, so the checks below can tell that wis fills with the
  // colours current when it is called.
  set_kleur(WIT, ZWART);
  ga_naar(7, 9);
  wis();
  for (int y = 0; y < hoogte; ++y)
    for (int x = 0; x < breedte; ++x) {
      // ASSERT ends the test at the first wrong cell instead of reporting every cell of the
      // buffer.
      ASSERT_EQ(get_karakter(x, y), ' ') << x << "," << y;
      ASSERT_EQ(get_voorgrondkleur(x, y), WIT) << x << "," << y;
      ASSERT_EQ(get_achtergrondkleur(x, y), ZWART) << x << "," << y;
    }
  EXPECT_EQ(buffer_info().dwCursorPosition.X, 0);
  EXPECT_EQ(buffer_info().dwCursorPosition.Y, 0);
}

TEST_F(Scherm, CursorKeepsItsSizeAcrossHideAndShow) {
  CONSOLE_CURSOR_INFO groot{};
  // An explicit size, so that a hide or show which wrote a fixed size of its own instead of
  // keeping this one would be noticed.
  groot.dwSize = 60;
  groot.bVisible = TRUE;
  ASSERT_TRUE(SetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), &groot));
  verstop_cursor();
  EXPECT_FALSE(cursor_info().bVisible);
  EXPECT_EQ(cursor_info().dwSize, 60u);
  toon_cursor();
  EXPECT_TRUE(cursor_info().bVisible);
  EXPECT_EQ(cursor_info().dwSize, 60u);
  verstop_cursor_oud();
  EXPECT_FALSE(cursor_info().bVisible);
  EXPECT_EQ(cursor_info().dwSize, 60u);
  toon_cursor();
}

// The console may report success or failure for a cell outside the buffer
// (Wine reports success with no cell read); either way nothing is read and
// the toolkit's 0 stands.
TEST_F(Scherm, ReadingOutsideTheBufferGivesNeitherBlankWallNorBonus) {
  const COORD size = buffer_info().dwSize;
  // Columns run from 0 to size.X - 1, so size.X is the first one outside. For the colour readers 0
  // is also ZWART, so their result alone does not tell outside from black.
  EXPECT_EQ(get_karakter(size.X, 0), 0);
  EXPECT_EQ(get_karakter(Punt(-1, 3)), 0);
  EXPECT_EQ(get_voorgrondkleur(0, size.Y), 0);
  EXPECT_EQ(get_achtergrondkleur(Punt(2, -1)), 0);
}

#ifdef VERSIE4_EMULATED

// A screen with marks in known places, to see that a failing wis leaves it.
class WisFaalt : public ConsoleTest {
 protected:
  // Leaves three separate traces: a red mark at (5, 5), GEEL on BLAUW as the current colours, and
  // the cursor at (9, 2), away from home.
  void SetUp() override {
    ConsoleTest::SetUp();
    set_kleur(ROOD, ZWART);
    ga_naar(5, 5);
    std::cout << '#';
    set_kleur(GEEL, BLAUW);
    ga_naar(9, 2);
  }
  // Looks at the emulated screen itself and not through the console calls, one of which may be set
  // to fail.
  static emu::Cell cel(int x, int y) { return emu::test::screen().cell(x, y); }
  static void cursor_is(int x, int y) {
    EXPECT_EQ(emu::test::screen().cursor().x, x);
    EXPECT_EQ(emu::test::screen().cursor().y, y);
  }
};

// wis stops at the first of its calls that fails: what is done stays done,
// nothing after it happens. The mark at (5, 5) shows the character fill,
// the home cell's colour the attribute fill; the cursor never moves home.
struct WisFout {
  const char* name;
  emu::Call call;
  int after;  // successful calls of it before the one that fails
  emu::Cell mark;
  WORD home_attr;
};

void PrintTo(const WisFout& f, std::ostream* os) { *os << f.name; }

// Rows follow the order of the calls in wis. A count of 1 lets the first info read succeed and
// fails the second, by when the characters are blank but the colours are not. Only in the last row
// are both fills done, so both cells hold 14 + 16 * 1 = 30.
const WisFout kWisFouten[] = {
    {"FirstInfoRead", emu::Call::GetConsoleScreenBufferInfo, 0, {'#', ROOD}, WIT},
    {"CharacterFill", emu::Call::FillConsoleOutputCharacterA, 0, {'#', ROOD}, WIT},
    {"SecondInfoRead", emu::Call::GetConsoleScreenBufferInfo, 1, {' ', ROOD}, WIT},
    {"AttributeFill", emu::Call::FillConsoleOutputAttribute, 0, {' ', ROOD}, WIT},
    {"FinalMove",
     emu::Call::SetConsoleCursorPosition,
     0,
     {' ', GEEL + 16 * BLAUW},
     GEEL + 16 * BLAUW},
};

class WisFaaltBij : public WisFaalt, public ::testing::WithParamInterface<WisFout> {};

TEST_P(WisFaaltBij, StopsThereAndLeavesTheRest) {
  const WisFout& f = GetParam();
  // Set after SetUp has placed the marks, so that its console calls do not use up the count.
  emu::test::fail_call(f.call, f.after);
  wis();
  EXPECT_EQ(cel(5, 5), f.mark);
  EXPECT_EQ(cel(0, 0).attr, f.home_attr);
  cursor_is(9, 2);
}

// GoogleTest requires these names to be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Calls, WisFaaltBij, ::testing::ValuesIn(kWisFouten),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WisFaalt, ClearsRowsBelowTheWindowToo) {
  // Replaces the console SetUp prepared; (69, 299) is the last cell of the new buffer.
  emu::test::reset_console(70, 300);
  set_kleur(WIT, ZWART);
  ga_naar(69, 299);
  std::cout << 'z';
  wis();
  EXPECT_EQ(cel(69, 299), (emu::Cell{' ', WIT}));
}

TEST(SchermEmu, VerstopCursorFetchesTheHandleAnewAndHidesTheSameCursor) {
  emu::test::reset_console(80, 40);
  toon_cursor();
  verstop_cursor();
  EXPECT_FALSE(emu::test::screen().cursor().visible);
  toon_cursor();
  // Set after toon_cursor, so the failure falls on the read inside verstop_cursor and the cursor
  // is known to be visible before it.
  emu::test::fail_call(emu::Call::GetConsoleCursorInfo, 0);
  verstop_cursor();
  EXPECT_FALSE(emu::test::screen().cursor().visible) << "a failed read still hides the cursor";
}

#endif

}  // namespace
