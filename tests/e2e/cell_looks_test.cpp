// The window pictures' reading, on pictures drawn here: an X window dump
// parsed, each palette's colours told by their hue, the grid found from the
// board's frames, and the faults a terminal's picture can show.
#include "e2e/cell_looks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/window_image.h"
#include "harness/game_screen.h"

namespace e2e {
namespace {

using namespace game;

// A dump's header, 25 big-endian fields, of a true-colour picture of
// 32 bits a pixel in `order` (0 least significant byte first).
std::string xwd_header(int width, int height, int order) {
  const std::vector<std::uint32_t> fields = {100,
                                             7,
                                             2,
                                             24,
                                             std::uint32_t(width),
                                             std::uint32_t(height),
                                             0,
                                             std::uint32_t(order),
                                             32,
                                             0,
                                             32,
                                             32,
                                             std::uint32_t(4 * width),
                                             4,
                                             0xFF0000,
                                             0x00FF00,
                                             0x0000FF,
                                             8,
                                             256,
                                             0,
                                             std::uint32_t(width),
                                             std::uint32_t(height),
                                             0,
                                             0,
                                             0};
  std::string out;
  for (const std::uint32_t f : fields)
    for (int k = 3; k >= 0; --k) out += static_cast<char>(f >> (8 * k) & 0xFF);
  return out;
}

TEST(WindowImage, ParsesEitherByteOrder) {
  // One pixel (10, 20, 30), one (200, 100, 0); least significant byte first,
  // then most.
  const std::string lsb = xwd_header(2, 1, 0) + std::string("\x1e\x14\x0a\x00\x00\x64\xc8\x00", 8);
  const std::string msb = xwd_header(2, 1, 1) + std::string("\x00\x0a\x14\x1e\x00\xc8\x64\x00", 8);
  for (const std::string& dump : {lsb, msb}) {
    const WindowImage image = parse_xwd(dump);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 1);
    EXPECT_TRUE(image.at(0, 0) == (Rgb{10, 20, 30}));
    EXPECT_TRUE(image.at(1, 0) == (Rgb{200, 100, 0}));
  }
  EXPECT_THROW(parse_xwd(xwd_header(2, 1, 0) + "\x01"), std::runtime_error);
  EXPECT_THROW(parse_xwd("P6"), std::runtime_error);
}

TEST(CellLooks, TellsEachPalettesColoursByHue) {
  struct Case {
    Rgb pixel;
    Ink ink;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, Ink::kDark},         {{29, 31, 33}, Ink::kDark},      // black, alacritty's
      {{255, 255, 255}, Ink::kWhite},  {{200, 200, 200}, Ink::kWhite},  // white, a grey edge
      {{220, 220, 204}, Ink::kWhite},                                   // foot's white
      {{85, 255, 85}, Ink::kGreen},    {{138, 226, 52}, Ink::kGreen},   // xterm's, VTE's
      {{185, 202, 74}, Ink::kGreen},   {{28, 220, 154}, Ink::kGreen},   // alacritty's, konsole's
      {{191, 235, 191}, Ink::kGreen},                                   // foot's
      {{255, 255, 85}, Ink::kYellow},  {{252, 233, 79}, Ink::kYellow},  // xterm's, VTE's
      {{231, 197, 71}, Ink::kYellow},  {{253, 188, 75}, Ink::kYellow},  // alacritty's, konsole's
      {{240, 223, 175}, Ink::kYellow},                                  // foot's
      {{255, 85, 85}, Ink::kRed},      {{239, 41, 41}, Ink::kRed},      // xterm's, VTE's
      {{220, 163, 163}, Ink::kRed},    {{192, 57, 43}, Ink::kRed},      // foot's, konsole's
      {{40, 40, 255}, Ink::kOther},                                     // blue: not the game's
  };
  for (const Case& c : cases)
    EXPECT_EQ(ink_of(c.pixel), c.ink)
        << int(c.pixel.r) << "," << int(c.pixel.g) << "," << int(c.pixel.b);
}

// A board drawn as a terminal would: cells of 7 × 15 pixels from (3, 5),
// frames and obstacles filled, every other glyph a dot in its colour.
class Drawn {
 public:
  static constexpr int kWidth = 7, kHeight = 15, kLeft = 3, kTop = 5;

  Drawn() : image_{kLeft * 2 + kCols * kWidth, kTop * 2 + kRows * kHeight, {}} {
    image_.pixels.assign(static_cast<std::size_t>(image_.width * image_.height), kBackground);
  }

  void fill(int col, int row, Rgb colour) { paint(col, row, 0, 0, kWidth, kHeight, colour); }
  void dot(int col, int row, Rgb colour) { paint(col, row, 2, 4, 3, 6, colour); }

  // The board after start-up: frames, legend, 30 obstacles, 15 bonuses and
  // both movers; `shift` moves every cell of a row from column `from` on
  // one column right, as a glyph drawn two columns wide does.
  void board(int shift_row = -1, int from = 0) {
    const auto at = [&](int col, int row) {
      return row == shift_row && col >= from ? col + 1 : col;
    };
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col) {
        if (kLegende.on_frame(col, row) || kSpeelveld.on_frame(col, row))
          fill(at(col, row), row, kWhite);
        else if (kLegende.inside(col, row) && legend_cell(col, row).text != kBlank)
          dot(at(col, row), row, kWhite);
      }
    for (int i = 0; i < kBlokken; ++i) fill(at(12 + i, 15), 15, kWhite);
    for (int i = 0; i < kBonussen; ++i) dot(at(12 + 2 * i, 25), 25, kGreen);
    dot(at(kStarts[0].col, kStarts[0].row), kStarts[0].row, kYellow);
    dot(at(kStarts[1].col, kStarts[1].row), kStarts[1].row, kRed);
  }

  const WindowImage& image() const { return image_; }

  static constexpr Rgb kBackground{29, 31, 33};
  static constexpr Rgb kWhite{197, 200, 198};
  static constexpr Rgb kGreen{185, 202, 74};
  static constexpr Rgb kYellow{231, 197, 71};
  static constexpr Rgb kRed{204, 102, 102};

 private:
  void paint(int col, int row, int x, int y, int w, int h, Rgb colour) {
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px) {
        const int ix = kLeft + col * kWidth + x + px, iy = kTop + row * kHeight + y + py;
        if (ix < image_.width && iy < image_.height)
          image_.pixels[static_cast<std::size_t>(iy * image_.width + ix)] = colour;
      }
  }

  WindowImage image_;
};

TEST(CellLooks, FindsTheGridAndAcceptsTheBoard) {
  Drawn drawn;
  drawn.board();
  const std::optional<Grid> grid = locate_board(drawn.image());
  ASSERT_TRUE(grid.has_value());
  EXPECT_NEAR(grid->cell_width, Drawn::kWidth, 0.01);
  EXPECT_NEAR(grid->cell_height, Drawn::kHeight, 0.01);
  EXPECT_NEAR(grid->left, Drawn::kLeft, 0.5);
  EXPECT_NEAR(grid->top, Drawn::kTop, 0.5);
  const std::vector<std::string> problems = board_look_problems(drawn.image(), *grid);
  EXPECT_TRUE(problems.empty()) << first_of(problems);
}

constexpr Rgb kLightGrey{230, 230, 230};

TEST(CellLooks, ABlankInTheWrongColourIsWrong) {
  // As GNU screen without erasing in colour shows the cells the game
  // cleared: in the terminal's own background, here a light grey.
  Drawn drawn;
  drawn.board();
  drawn.fill(2, 0, kLightGrey);
  drawn.fill(30, 20, kLightGrey);
  const std::vector<std::string> problems =
      board_look_problems(drawn.image(), *locate_board(drawn.image()));
  ASSERT_EQ(problems.size(), 2u) << first_of(problems);
  EXPECT_EQ(problems[0], "(2, 0) 100% lit, mostly white, wanted blank");
  // In the field it looks like an obstacle: one too many.
  EXPECT_EQ(problems[1], "31 obstacles, at most 30");
}

TEST(CellLooks, AMisalignedBoardIsWrong) {
  Drawn drawn;
  drawn.board(kStarts[1].row, kStarts[1].col);  // the red mover drawn two columns wide
  const std::vector<std::string> problems =
      board_look_problems(drawn.image(), *locate_board(drawn.image()));
  ASSERT_FALSE(problems.empty());
  // The mover's own cell is blank now, as a field cell may be; the next one
  // shows it, and every item after it is a column off.
  EXPECT_EQ(problems[0], "(21, 22) 45% lit, mostly red, wanted blank, an obstacle or a bonus");
}

TEST(CellLooks, TheClosingScreensLinesInTheirColours) {
  Drawn drawn;
  drawn.board();
  const Grid grid = *locate_board(drawn.image());
  Drawn closing;
  const std::vector<TextLine> lines = {{20, 14, "ab c", Ink::kYellow}, {23, 14, "d", Ink::kWhite}};
  for (const int col : {14, 15, 17}) closing.dot(col, 20, Drawn::kYellow);
  closing.dot(14, 23, Drawn::kWhite);
  EXPECT_TRUE(text_look_problems(closing.image(), grid, lines).empty());
  closing.dot(16, 20, Drawn::kYellow);  // the blank between the words
  closing.dot(14, 23, Drawn::kRed);     // white text in red
  const std::vector<std::string> problems = text_look_problems(closing.image(), grid, lines);
  ASSERT_EQ(problems.size(), 2u) << first_of(problems);
  EXPECT_EQ(problems[0], "(16, 20) 45% lit, mostly yellow, wanted blank");
  EXPECT_EQ(problems[1], "(14, 23) 45% lit, mostly red, wanted 'd' white");
}

}  // namespace
}  // namespace e2e
