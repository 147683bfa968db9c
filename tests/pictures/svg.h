// A terminal's screen as an SVG picture: each cell's glyph in its colour on
// its background, the way a terminal emulator holds them; and the picture
// read back into cells, so that two pictures can be compared cell by cell.
#pragma once

#include <string>
#include <vector>

#include "harness/game_screen.h"

namespace pictures {

// Pixels of one cell.
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 19;

// A cell as the picture shows it: the glyph, and the colours as #rrggbb. A
// blank shows no foreground: its `fill` is empty.
struct Look {
  std::string text = " ";
  std::string fill;
  std::string background = "#000000";

  friend bool operator==(const Look& a, const Look& b) {
    return a.text == b.text && a.fill == b.fill && a.background == b.background;
  }
  friend bool operator!=(const Look& a, const Look& b) { return !(a == b); }
  friend bool operator<(const Look& a, const Look& b) {
    return a.text != b.text   ? a.text < b.text
           : a.fill != b.fill ? a.fill < b.fill
                              : a.background < b.background;
  }
};

using Looks = std::vector<std::vector<Look>>;  // rows of cells

// The colour a terminal shows for a palette index (0 to 15) or for its
// default foreground or background.
std::string colour_of(int index, bool foreground);

std::string to_svg(const e2e::game::Picture& picture);

// Reads a picture written by to_svg back; throws std::runtime_error for
// anything else.
Looks read_svg(const std::string& svg);

// The lines before the first cell: size, font and background.
std::string svg_prologue(const std::string& svg);

}  // namespace pictures
