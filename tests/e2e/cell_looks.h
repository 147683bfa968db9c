// The game's screen as a terminal's window shows it, cell by cell from the
// window's pixels, for the terminals that cannot tell their text: each
// cell's share of lit pixels and the colour most of them have, held to what
// the board and the closing screen must show there. A glyph is not read,
// only whether a cell shows one and in which colour; that is enough to see
// a board drawn right, one drawn misaligned, and a blank cell in the wrong
// colour.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "e2e/window_image.h"

namespace e2e {

// The colours told apart, as any terminal's palette draws the game's: its
// white (and the greys of a white glyph's edges), light green, yellow and
// light red.
enum class Ink { kDark, kWhite, kGreen, kYellow, kRed, kOther };

const char* name_of(Ink ink);

// A pixel's colour by its hue: dark, a grey (white or a white glyph's
// edge), or one of the game's colours, as far from the pure one as a
// terminal's palette draws it.
Ink ink_of(Rgb pixel);

struct CellLook {
  double lit = 0;        // the share of the cell's pixels that are not dark
  Ink ink = Ink::kDark;  // the colour most of those have
};

// Where the cells are in the window, in pixels.
struct Grid {
  double left = 0, top = 0;
  double cell_width = 0, cell_height = 0;
};

// The grid, found from the board's outline: the pixels of the frames'
// colour (the commonest one unlike the background) lie between the legend's
// top-left corner and the field's bottom-right one. Nothing when no pixel
// is unlike the background.
std::optional<Grid> locate_board(const WindowImage& image);

CellLook look_at(const WindowImage& image, const Grid& grid, int col, int row);

// The board after start-up: every frame cell a white block, each legend
// character lit white and every blank between them dark, each cell of the
// field dark, a white block, a green bonus or, at the start cells, a mover
// in its colour; at most 30 obstacles and 15 bonuses, and no fewer than a
// mover may hide. One line per wrong cell or count.
std::vector<std::string> board_look_problems(const WindowImage& image, const Grid& grid);

// A line of text the screen must show, its characters lit in `ink`.
struct TextLine {
  int row, col;
  std::string text;
  Ink ink;
};

// The screen shows `lines` and every other cell dark.
std::vector<std::string> text_look_problems(const WindowImage& image, const Grid& grid,
                                            const std::vector<TextLine>& lines);

}  // namespace e2e
