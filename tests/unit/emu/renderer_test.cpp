/*
 * Checks the exact bytes that bring a terminal from one state of a screen buffer to the next. A
 * renderer remembers what it last sent, including the terminal's cursor and colours, so most tests
 * render a first frame to set that state, change the buffer and compare only the second frame.
 * Expected strings therefore depend on where the earlier frame ended. The later tests build a
 * board like the game's and bound the number of bytes rather than spelling them out.
 */
#include "emu/renderer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "support/cells.h"

namespace {

using cells::draw;
using emu::Renderer;
using emu::ScreenBuffer;

// Black background first, then home, then erase: a terminal that erases in colour fills with the
// background current at that moment. Home is needed because the erase leaves the cursor where it
// was.
const std::string kClear = "\033[0;40m\033[H\033[2J";

// Returns the bytes of this one frame only; what the renderer knows of the terminal stays in r
// from call to call.
std::string frame(Renderer& r, const ScreenBuffer& b, int cols, int rows) {
  std::string out;
  r.render(b, cols, rows, out);
  return out;
}

std::string frame(Renderer& r, const ScreenBuffer& b) { return frame(r, b, b.width(), b.height()); }

// With the cursor hidden, a frame after the first holds just cell changes, without a last move to
// the buffer's cursor.
ScreenBuffer hidden_cursor_buffer(int width, int height) {
  ScreenBuffer b(width, height);
  b.set_cursor_info(25, false);
  return b;
}

// From home, ESC D goes down to row 1 and two blanks reach column 2, where A is drawn in yellow
// and b in white. The cursor is hidden last.
TEST(Renderer, FirstFrameClearsToBlackThenSendsOnlyTheCellsThatAreNotBlank) {
  ScreenBuffer b = hidden_cursor_buffer(10, 3);
  draw(b, 2, 1, "A", 0x0E);
  draw(b, 3, 1, "b", 0x0F);
  Renderer r;
  EXPECT_EQ(frame(r, b), kClear + "\033D  \033[93mA\033[97mb\033[?25l");
  EXPECT_EQ(frame(r, b), "") << "nothing changed, nothing sent";
}

// All eight cells are sent here, as the erase cannot be relied on for black. Only the cell with a
// blue background needs a switch to 44 and back to 40. Both row changes are absolute moves, since
// the cell written before was in the last column.
TEST(Renderer, WhereAnEraseIsNotInColourTheFirstFrameDrawsTheBlanksToo) {
  ScreenBuffer b = hidden_cursor_buffer(4, 2);
  draw(b, 1, 0, "A", 0x0E);
  draw(b, 2, 1, " ", 0x10);
  Renderer r;
  r.set_erases_in_colour(false);
  EXPECT_EQ(frame(r, b), kClear + " \033[93mA  \033[2H  \033[44m \033[40m \033[?25l");
  draw(b, 1, 0, " ", 0x07);
  EXPECT_EQ(frame(r, b), "\033[;2H ") << "a change as anywhere else";
}

// Changes made after the first frame above (the terminal's cursor then
// stands at (4, 1), white on black), and the frame that shows them.
struct Change {
  const char* what;
  int x;
  int y;
  // A view with its own length, so that it can hold a NUL.
  std::string_view bytes;
  std::uint16_t attr;
  const char* expected;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }

class RendererChange : public ::testing::TestWithParam<Change> {};

TEST_P(RendererChange, SendsExactlyWhatLooksDifferent) {
  ScreenBuffer b = hidden_cursor_buffer(10, 3);
  draw(b, 2, 1, "A", 0x0E);
  draw(b, 3, 1, "b", 0x0F);
  Renderer r;
  frame(r, b);
  const Change& c = GetParam();
  draw(b, c.x, c.y, c.bytes, c.attr);
  EXPECT_EQ(frame(r, b), c.expected);
}

// The cost of each change follows from the state after the first frame. For (7, 2), ESC D leads
// from (4, 1) to (4, 2) and three blanks to column 7. White is still set, so x needs no colour
// code, and 0x1F sends only its blue background. A blank shows no foreground, so erasing b is one
// backspace and one space.
INSTANTIATE_TEST_SUITE_P(
    Frames, RendererChange,
    ::testing::Values(Change{"one cell elsewhere", 9, 0, "x", 0x0F, "\033[;10Hx"},
                      Change{"one row down, blanks rewritten", 7, 2, "x", 0x0F, "\033D   x"},
                      Change{"two adjacent cells take one move", 1, 0, "ab", 0x0F, "\033[;2Hab"},
                      Change{"a blank's foreground does not show", 5, 0, " ", 0x0C, ""},
                      Change{"NUL and 255 look blank too", 6, 0, std::string_view("\xff\0", 2),
                             0x0A, ""},
                      Change{"a letter changes colour", 2, 1, "A", 0x0C, "\b\b\033[91mA"},
                      Change{"a blank gets a background", 4, 1, " ", 0x10, "\033[44m "},
                      Change{"a glyph on another background", 4, 1, "\xb2", 0x1F, "\033[44m▓"},
                      Change{"a letter erased", 3, 1, " ", 0x0F, "\b "},
                      Change{"a control code is drawn as its glyph", 4, 1, "\x10\x07", 0x0F, "►•"}),
    [](const auto& info) {
      // gtest takes only letters, digits and underscores in a parameter's name, so the rest is
      // dropped. What remains must still differ from case to case.
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// From the cell after (20, 5), the cheapest way to (x, y).
struct Move {
  int x;
  int y;
  const char* expected;
};

// The first frame leaves the terminal's cursor at (21, 5) in white on black, so whatever precedes
// the x is purely the move. Bytes decide: two blanks (2) beat ESC[2C (4), ESC[7D (4) beats seven
// backspaces, and a carriage return with ESC[C (4) beats ESC[20D (5).
TEST(Renderer, PicksTheCheapestCursorMove) {
  const Move table[] = {
      {21, 5, "x"},              // follows the last cell written
      {30, 5, "\033[9Cx"},       // forward
      {23, 5, "  x"},            // two blanks rewritten cost less than a move
      {19, 5, "\b\bx"},          // back by backspaces
      {14, 5, "\033[7Dx"},       // back
      {1, 5, "\r\033[Cx"},       // carriage return, then forward
      {0, 5, "\rx"},             // carriage return alone
      {21, 3, "\033[2Ax"},       // up
      {21, 4, "\033Mx"},         // one row up
      {21, 6, "\033Dx"},         // one row down
      {0, 6, "\r\nx"},           // the next row's start
      {22, 6, "\033D x"},        // one row down, a blank rewritten
      {23, 7, "\033[2B  x"},     // down, two blanks rewritten
      {5, 0, "\033[;6Hx"},       // absolute
      {39, 11, "\033[12;40Hx"},  // absolute, to the last cell
  };
  for (const Move& m : table) {
    ScreenBuffer b = hidden_cursor_buffer(40, 12);
    draw(b, 20, 5, "a", 0x0F);
    Renderer r;
    frame(r, b);
    draw(b, m.x, m.y, "x", 0x0F);
    EXPECT_EQ(frame(r, b), m.expected) << "to (" << m.x << ", " << m.y << ")";
  }
}

TEST(Renderer, AfterTheTerminalsLastColumnTheNextMoveIsAbsolute) {
  // The buffer's last column is the terminal's only when the view is as
  // wide as the buffer.
  const std::pair<int, const char*> table[] = {
      {10, "\033[9C\033[97ma\033[2Hb"},
      {11, "\033[9C\033[97ma\r\nb"},
  };
  for (const auto& [cols, expected] : table) {
    ScreenBuffer b = hidden_cursor_buffer(10, 3);
    Renderer r;
    frame(r, b, cols, 3);
    draw(b, 9, 0, "a", 0x0F);
    draw(b, 0, 1, "b", 0x0F);
    EXPECT_EQ(frame(r, b, cols, 3), expected) << cols << " columns";
  }
}

// Positions are sent counted from 1: (3, 4) becomes row 5, column 4. When the cursor returns, the
// move precedes the show, so that it does not flash at its old place. In the last frame column 5
// lies outside a view of 4 columns.
TEST(Renderer, CursorIsShownAtTheBufferCursorOrHiddenAndSentOnlyWhenItChanges) {
  ScreenBuffer b(10, 6);
  Renderer r;
  EXPECT_EQ(frame(r, b), kClear + "\033[?25h");
  b.set_cursor_position(3, 4);
  EXPECT_EQ(frame(r, b), "\033[5;4H");
  b.set_cursor_info(25, false);
  EXPECT_EQ(frame(r, b), "\033[?25l");
  b.set_cursor_position(6, 2);
  EXPECT_EQ(frame(r, b), "") << "a hidden cursor is not followed";
  b.set_cursor_position(5, 0);
  b.set_cursor_info(25, true);
  EXPECT_EQ(frame(r, b), "\033[;6H\033[?25h");
  EXPECT_EQ(frame(r, b, 4, 3), kClear + "\033[?25l") << "out of view: hidden";
}

TEST(Renderer, InvalidateOrANewViewSizeRepaintsAsTheFirstFrameDid) {
  ScreenBuffer b = hidden_cursor_buffer(12, 4);
  draw(b, 1, 1, "Legende:", 0x0F);
  draw(b, 0, 3, "\xb2\xb2", 0x1E);
  Renderer fresh;
  const std::string first = frame(fresh, b);

  // Both ways of forgetting the terminal's contents are held against the first frame of a renderer
  // that has sent nothing yet. The frame at 10 columns only serves to make the size change back to
  // 12.
  Renderer r;
  frame(r, b);
  r.invalidate();
  EXPECT_EQ(frame(r, b), first);
  frame(r, b, 10, 4);
  EXPECT_EQ(frame(r, b), first) << "back to the buffer's size";
}

// The comparison is with what was last sent, not with a record of writes, so a change undone
// between two frames leaves no trace.
TEST(Renderer, ACellChangedAndChangedBackSendsNothing) {
  ScreenBuffer b = hidden_cursor_buffer(10, 3);
  draw(b, 2, 1, "A", 0x0E);
  Renderer r;
  frame(r, b);
  draw(b, 2, 1, "B", 0x0C);
  draw(b, 2, 1, "A", 0x0E);
  EXPECT_EQ(frame(r, b), "");
}

// The equal A is not sent again although the whole buffer was assigned. From (3, 1), ESC D and two
// blanks reach (5, 2), and white has to be set because the A left yellow.
TEST(Renderer, ABufferPutInThePlaceOfAnotherIsComparedCellByCell) {
  ScreenBuffer b = hidden_cursor_buffer(10, 3);
  draw(b, 2, 1, "A", 0x0E);
  Renderer r;
  frame(r, b);
  ScreenBuffer other = hidden_cursor_buffer(10, 3);
  draw(other, 2, 1, "A", 0x0E);
  draw(other, 5, 2, "c", 0x0F);
  b = other;
  EXPECT_EQ(frame(r, b), "\033D  \033[97mc") << "only what looks different";
}

// Four bytes in place of 300 blanks. The cells keep their white foreground, but that does not show
// on a blank, so an erase to black gives the same picture.
TEST(Renderer, AWipedScreenIsSentAsAClearWhenThatIsShorter) {
  ScreenBuffer b = hidden_cursor_buffer(30, 10);
  std::uint32_t n = 0;
  b.fill_chars(0, 0, 300, 'x', n);
  b.fill_attrs(0, 0, 300, 0x0F, n);
  Renderer r;
  frame(r, b);
  b.fill_chars(0, 0, 300, ' ', n);
  EXPECT_EQ(frame(r, b), "\033[2J") << "colours known and black already";
}

// A buffer like the game's after its set-up: the legend box with its four
// lines and the play field with 30 obstacles and 15 bonuses.
ScreenBuffer game_board(unsigned seed) {
  ScreenBuffer b = hidden_cursor_buffer(80, 31);
  std::uint32_t n = 0;
  b.fill_attrs(0, 0, 80 * 31, 0x0F, n);
  // The top and bottom rows include the corners, so the sides run only over the rows between them.
  auto box = [&b](int left, int top, int right, int bottom) {
    for (int x = left; x <= right; ++x) {
      draw(b, x, top, "\xb2", 0x0F);
      draw(b, x, bottom, "\xb2", 0x0F);
    }
    for (int y = top + 1; y < bottom; ++y) {
      draw(b, left, y, "\xb2", 0x0F);
      draw(b, right, y, "\xb2", 0x0F);
    }
  };
  box(5, 3, 65, 8);
  draw(b, 8, 4, "Legende:", 0x0F);
  draw(b, 8, 5, "   beweeg het ventje dmv de pijltjestoetsen", 0x0F);
  draw(b, 8, 6, "   laat het stilstaan dmv de spatiebalk", 0x0F);
  draw(b, 8, 7, "   stop het spel met escape", 0x0F);
  box(10, 12, 60, 30);
  // The standard fixes this generator's output, and the remainders below use it directly, so a
  // seed gives the same board with every library.
  std::mt19937 random(seed);
  // Draws positions inside the field, columns 11 to 59 and rows 13 to 29, until one is blank. That
  // is 833 cells for 45 glyphs, so the loop soon finds room and no glyph replaces another.
  auto place = [&](const char* glyph, std::uint16_t attr) {
    for (;;) {
      const int x = 11 + static_cast<int>(random() % 49);
      const int y = 13 + static_cast<int>(random() % 17);
      if (b.cell(x, y).ch != ' ') continue;
      draw(b, x, y, glyph, attr);
      return;
    }
  };
  for (int i = 0; i < 30; ++i) place("\xb2", 0x0F);
  for (int i = 0; i < 15; ++i) place("~", 0x0A);
  return b;
}

TEST(Renderer, TheBoardSetUpTakesWellUnderSeventeenHundredBytes) {
  std::size_t most = 0;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const ScreenBuffer b = game_board(seed);
    Renderer r;
    // The largest of the twenty boards counts, not their average, so a single costly layout is
    // enough to fail.
    most = std::max(most, frame(r, b).size());
  }
  RecordProperty("most_bytes", static_cast<int>(most));
  EXPECT_LT(most, 1600u);
}

// Two movers far apart each step one cell sideways: a pass of the game.
struct Pass {
  int x1;
  int y1;
  int dx1;
  int x2;
  int y2;
  int dx2;
};

// Six starting positions with eight passes each give 48 frames. Each frame has a limit of its own
// and their mean a stricter one. The starts leave room for eight steps: a mover from column 50
// going right ends at 58, inside the border at 60.
TEST(Renderer, GamePassesOfTwoMoversSteppingSidewaysTakeAtMostThirtyTwoBytesEach) {
  const Pass table[] = {
      {20, 15, 1, 45, 27, -1}, {45, 27, -1, 20, 15, 1}, {11, 13, 1, 58, 29, -1},
      {30, 20, -1, 31, 14, 1}, {50, 16, 1, 14, 26, 1},  {25, 28, -1, 50, 13, -1},
  };
  constexpr int kPasses = 8;
  std::size_t most = 0;
  std::size_t total = 0;
  // A copy, because the passes move the positions along.
  for (Pass p : table) {
    ScreenBuffer b = game_board(7);
    draw(b, p.x1, p.y1, "\xcf", 0x0E);
    draw(b, p.x2, p.y2, "\xcf", 0x0C);
    Renderer r;
    frame(r, b);
    for (int pass = 0; pass < kPasses; ++pass) {
      // A mover's old cell is blanked before its new one is drawn, so one pass changes four cells,
      // two next to each other for each mover.
      draw(b, p.x1, p.y1, " ", 0x0E);
      p.x1 += p.dx1;
      draw(b, p.x1, p.y1, "\xcf", 0x0E);
      draw(b, p.x2, p.y2, " ", 0x0C);
      p.x2 += p.dx2;
      draw(b, p.x2, p.y2, "\xcf", 0x0C);
      const std::size_t bytes = frame(r, b).size();
      EXPECT_LE(bytes, 32u) << "movers at (" << p.x1 << ", " << p.y1 << ") and (" << p.x2 << ", "
                            << p.y2 << ")";
      most = std::max(most, bytes);
      total += bytes;
    }
  }
  const double mean = static_cast<double>(total) / (std::size(table) * kPasses);
  RecordProperty("most_bytes", static_cast<int>(most));
  RecordProperty("mean_bytes", std::to_string(mean));
  EXPECT_LE(mean, 24.0) << "the colour codes are not saved where colours alternate";
}

// Where two colours change in every frame, each frame starts with the
// colour the terminal has from the frame before, and a cell that was erased
// goes with the colour it was erased in.
TEST(Renderer, EachFrameStartsWithTheColourTheLastOneEndedIn) {
  ScreenBuffer b = hidden_cursor_buffer(40, 12);
  draw(b, 5, 2, "\xcf", 0x0E);
  draw(b, 30, 8, "\xcf", 0x0C);
  Renderer r;
  frame(r, b);  // ends in red, after (30, 8)
  // In the first of these the cursor starts at (31, 8) in red: two backspaces reach column 29, the
  // glyph is drawn there and a blank wipes 30. The blank at (5, 2) then still goes out in red, and
  // yellow is set only for the glyph at column 6. The second frame can thus open in yellow without
  // a code.
  const char* expected[] = {
      "\b\b\xc2\xa4 \033[3;6H \033[93m\xc2\xa4",    // red, then yellow
      "\b \xc2\xa4\033[9;29H\033[91m\xc2\xa4 ",     // yellow, then red
      "\b\b\b\xc2\xa4 \033[3;8H \033[93m\xc2\xa4",  // red, then yellow
  };
  int x1 = 5;
  int x2 = 30;
  for (const char* bytes : expected) {
    draw(b, x1, 2, " ", 0x0E);
    draw(b, ++x1, 2, "\xcf", 0x0E);
    draw(b, x2, 8, " ", 0x0C);
    draw(b, --x2, 8, "\xcf", 0x0C);
    EXPECT_EQ(frame(r, b), bytes) << "yellow at " << x1 << ", red at " << x2;
  }
}

}  // namespace
