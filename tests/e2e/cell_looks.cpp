#include "e2e/cell_looks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "harness/game_screen.h"

namespace e2e {
namespace {

using game::Box;
using game::kLegende;
using game::kSpeelveld;

// A pixel this dark is background, not glyph.
constexpr int kDarkest = 70;

int distance(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The board keeps well away from the window's edges, where a terminal may
// draw a border line of its own.
constexpr int kEdge = 4;

// Thresholds of a cell's lit share: below kBlank it shows nothing (a stray
// pixel of a neighbour's glyph at most); a block, the shade or its stand-in
// '#', fills much of it, a character less.
constexpr double kBlank = 0.02;
constexpr double kGlyph = 0.005;
constexpr double kBlock = 0.15;

std::string percent(double share) { return std::to_string(static_cast<int>(share * 100 + 0.5)); }

std::string describe(int col, int row, const CellLook& look) {
  return "(" + std::to_string(col) + ", " + std::to_string(row) + ") " + percent(look.lit) +
         "% lit, mostly " + name_of(look.ink);
}

bool is_blank(const CellLook& l) { return l.lit < kBlank; }
bool is_block(const CellLook& l) { return l.ink == Ink::kWhite && l.lit >= kBlock; }
bool is_glyph(const CellLook& l, Ink ink) { return l.ink == ink && l.lit >= kGlyph; }

}  // namespace

// Some palettes are far from the pure colours: foot's light green is
// #bfebbf, its yellow #f0dfaf; alacritty's light green #b9ca4a leans to
// yellow, konsole's #1cdc9a to cyan.
Ink ink_of(Rgb p) {
  const int r = p.r, g = p.g, b = p.b;
  const int top = std::max({r, g, b});
  const int spread = top - std::min({r, g, b});
  if (top < kDarkest) return Ink::kDark;
  if (spread < top / 6) return Ink::kWhite;
  if (g == top && g - r > spread / 10 && g - b > spread / 10) return Ink::kGreen;
  if (r == top && r - g > spread / 2 && r - b > spread / 2) return Ink::kRed;
  if (r - b > spread / 2 && g - b > spread / 2) return Ink::kYellow;
  return Ink::kOther;
}

const char* name_of(Ink ink) {
  switch (ink) {
    case Ink::kDark:
      return "dark";
    case Ink::kWhite:
      return "white";
    case Ink::kGreen:
      return "green";
    case Ink::kYellow:
      return "yellow";
    case Ink::kRed:
      return "red";
    case Ink::kOther:
      break;
  }
  return "another colour";
}

std::optional<Grid> locate_board(const WindowImage& image) {
  if (image.pixels.empty()) return std::nullopt;
  std::map<std::array<int, 3>, int> counts;
  for (int y = kEdge; y < image.height - kEdge; ++y)
    for (int x = kEdge; x < image.width - kEdge; ++x) {
      const Rgb p = image.at(x, y);
      ++counts[{p.r, p.g, p.b}];
    }
  const auto rgb = [](const std::array<int, 3>& c) {
    return Rgb{static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
               static_cast<std::uint8_t>(c[2])};
  };
  // The background is the commonest colour, the frames' the commonest
  // colour unlike it: a toolbar or a pointer in the window has fewer pixels.
  Rgb background, frame;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) {
      most = n;
      background = rgb(colour);
    }
  most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most && distance(rgb(colour), background) > 3 * kDarkest) {
      most = n;
      frame = rgb(colour);
    }
  if (most == 0) return std::nullopt;
  // A first outline from the pixels of that very colour; then, within a
  // cell of it, from every pixel of a white glyph, for a terminal that
  // draws the shade with its edges smoothed into other greys.
  int left = image.width, right = -1, top = image.height, bottom = -1;
  for (int y = kEdge; y < image.height - kEdge; ++y)
    for (int x = kEdge; x < image.width - kEdge; ++x)
      if (image.at(x, y) == frame) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  const int reach_x = (right - left) / (kLegende.right + 1 - kLegende.left) + 1;
  const int reach_y = (bottom - top) / (kSpeelveld.bottom + 1 - kLegende.top) + 1;
  const int x0 = std::max(kEdge, left - reach_x),
            x1 = std::min(image.width - kEdge, right + reach_x);
  const int y0 = std::max(kEdge, top - reach_y),
            y1 = std::min(image.height - kEdge, bottom + reach_y);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (ink_of(image.at(x, y)) == ink_of(frame)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // A terminal's cells are whole pixels; the outline's middle is the
  // middle of the legend's width and of the rows from its top to the
  // field's bottom, whether a frame's glyph fills its cell (the shade) or
  // not (the one-column stand-in).
  Grid grid;
  grid.cell_width = std::round((right + 1 - left) / double(kLegende.right + 1 - kLegende.left));
  grid.cell_height = std::round((bottom + 1 - top) / double(kSpeelveld.bottom + 1 - kLegende.top));
  if (grid.cell_width < 1 || grid.cell_height < 1) return std::nullopt;
  grid.left =
      (left + right + 1) / 2.0 - (kLegende.left + kLegende.right + 1) / 2.0 * grid.cell_width;
  grid.top =
      (top + bottom + 1) / 2.0 - (kLegende.top + kSpeelveld.bottom + 1) / 2.0 * grid.cell_height;
  return grid;
}

CellLook look_at(const WindowImage& image, const Grid& grid, int col, int row) {
  // The cell's middle: a neighbour's glyph may reach over its edges.
  const int x0 = static_cast<int>(grid.left + (col + 0.15) * grid.cell_width);
  const int x1 = static_cast<int>(grid.left + (col + 0.85) * grid.cell_width);
  const int y0 = static_cast<int>(grid.top + (row + 0.15) * grid.cell_height);
  const int y1 = static_cast<int>(grid.top + (row + 0.85) * grid.cell_height);
  std::array<int, 6> counts{};
  int all = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
      ++counts[static_cast<std::size_t>(ink_of(image.at(x, y)))];
      ++all;
    }
  CellLook look;
  if (all == 0) return look;
  const int dark = counts[static_cast<std::size_t>(Ink::kDark)];
  look.lit = double(all - dark) / all;
  int best = 0;
  for (std::size_t i = 0; i < counts.size(); ++i)
    if (static_cast<Ink>(i) != Ink::kDark && counts[i] > best) {
      best = counts[i];
      look.ink = static_cast<Ink>(i);
    }
  return look;
}

std::vector<std::string> board_look_problems(const WindowImage& image, const Grid& grid) {
  std::vector<std::string> problems;
  int blokken = 0, bonussen = 0, movers = 0;
  for (int row = 0; row < game::kRows; ++row)
    for (int col = 0; col < game::kCols; ++col) {
      const CellLook look = look_at(image, grid, col, row);
      const auto wrong = [&](const std::string& wanted) {
        problems.push_back(describe(col, row, look) + ", wanted " + wanted);
      };
      if (kLegende.on_frame(col, row) || kSpeelveld.on_frame(col, row)) {
        if (!is_block(look)) wrong("a white block");
      } else if (kLegende.inside(col, row)) {
        const game::Expected want = game::legend_cell(col, row);
        if (want.text == game::kBlank && !is_blank(look)) wrong("blank");
        if (want.text != game::kBlank && !is_glyph(look, Ink::kWhite)) wrong("'" + want.text + "'");
      } else if (kSpeelveld.inside(col, row)) {
        std::optional<Ink> mover;
        for (const game::Start& s : game::kStarts)
          if (s.col == col && s.row == row)
            mover = s.kleur == game::kGeel ? Ink::kYellow : Ink::kRed;
        if (mover && is_glyph(look, *mover))
          ++movers;
        else if (is_block(look))
          ++blokken;
        else if (is_glyph(look, Ink::kGreen))
          ++bonussen;
        else if (!is_blank(look))
          wrong("blank, an obstacle or a bonus");
      } else if (!is_blank(look)) {
        wrong("blank");
      }
    }
  if (blokken > game::kBlokken)
    problems.push_back(std::to_string(blokken) + " obstacles, at most " +
                       std::to_string(game::kBlokken));
  if (bonussen > game::kBonussen)
    problems.push_back(std::to_string(bonussen) + " bonuses, at most " +
                       std::to_string(game::kBonussen));
  if (blokken + bonussen < game::kBlokken + game::kBonussen - movers)
    problems.push_back(std::to_string(blokken + bonussen) + " items beside " +
                       std::to_string(movers) + " movers");
  if (movers != 2) problems.push_back(std::to_string(movers) + " movers at their start cells");
  return problems;
}

std::vector<std::string> text_look_problems(const WindowImage& image, const Grid& grid,
                                            const std::vector<TextLine>& lines) {
  std::vector<std::string> problems;
  for (int row = 0; row < game::kRows; ++row)
    for (int col = 0; col < game::kCols; ++col) {
      const CellLook look = look_at(image, grid, col, row);
      char want = ' ';
      Ink ink = Ink::kDark;
      for (const TextLine& l : lines)
        if (l.row == row && col >= l.col && col - l.col < static_cast<int>(l.text.size())) {
          want = l.text[static_cast<std::size_t>(col - l.col)];
          ink = l.ink;
        }
      if (want == ' ' && !is_blank(look))
        problems.push_back(describe(col, row, look) + ", wanted blank");
      if (want != ' ' && !is_glyph(look, ink))
        problems.push_back(describe(col, row, look) + ", wanted '" + std::string(1, want) + "' " +
                           name_of(ink));
    }
  return problems;
}

}  // namespace e2e
