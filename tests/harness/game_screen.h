// The game's layout and glyphs as a terminal shows them, and the board right
// after start-up checked cell by cell against them: shared by the scenarios
// that read the game off the screen and by the whole-game measure.
#pragma once

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "harness/console_colour.h"
#include "harness/pty_session.h"
#include "harness/terminal_screen.h"
#include "web/page_boundary.h"

namespace e2e::game {

// The terminal the scenarios play in: the size of the page's console, room
// for the board and the legend as a Windows console window of 80 columns
// gives.
constexpr int kCols = emu::web::kPageCols;
constexpr int kRows = emu::web::kPageRows;

constexpr int kZwart = terminal_colour(0);
constexpr int kLichtgroen = terminal_colour(10);
constexpr int kLichtrood = terminal_colour(12);
constexpr int kGeel = terminal_colour(14);
constexpr int kWit = terminal_colour(15);

const std::string kBlok = "\u2593";
const std::string kTilde = "~";
const std::string kSchild = "\u00f8";
const std::string kSchildpad = "\u00a4";
const std::string kBlank = " ";

// The board's glyphs as the terminal shows them: as they are, or, on a
// terminal that draws glyphs of ambiguous width two columns wide, as the
// one-column stand-ins the game draws there instead.
struct Glyphs {
  std::string blok;
  std::string schild;
  std::string schildpad;
};
const Glyphs kAsTheyAre{kBlok, kSchild, kSchildpad};
const Glyphs kStandIns{"#", "o", "@"};
const std::string kBedankt = "bedankt voor het meespelen";

struct Box {
  int left, top, right, bottom;

  bool contains(int col, int row) const {
    return col >= left && col <= right && row >= top && row <= bottom;
  }
  bool on_frame(int col, int row) const {
    return contains(col, row) && (col == left || col == right || row == top || row == bottom);
  }
  bool inside(int col, int row) const { return contains(col, row) && !on_frame(col, row); }
};

constexpr Box kLegende{5, 3, 65, 8};
constexpr Box kSpeelveld{10, 12, 60, 30};

// A cell of the screen, by its column and row; ordered row by row.
struct Place {
  int col = 0, row = 0;
  friend bool operator==(Place a, Place b) { return a.col == b.col && a.row == b.row; }
  friend bool operator!=(Place a, Place b) { return !(a == b); }
  friend bool operator<(Place a, Place b) { return a.row != b.row ? a.row < b.row : a.col < b.col; }
};

inline std::ostream& operator<<(std::ostream& o, Place p) {
  return o << "(" << p.col << ", " << p.row << ")";
}

// A mover's start cell (absolute) and the colour it is drawn in.
struct Start {
  int col, row, kleur;
};
const std::vector<Start> kStarts = {{11, 13, kGeel}, {20, 22, kLichtrood}};

// Where the mover of this colour shows in the field, if it does.
inline std::optional<Place> find_mover(const TerminalScreen& screen, int kleur,
                                       const Glyphs& g = kAsTheyAre) {
  for (int row = kSpeelveld.top + 1; row < kSpeelveld.bottom; ++row)
    for (int col = kSpeelveld.left + 1; col < kSpeelveld.right; ++col) {
      const Cell c = screen.cell(col, row);
      if ((c.text == g.schildpad || c.text == g.schild) && c.fg == kleur) return Place{col, row};
    }
  return std::nullopt;
}

inline int count_inside(const TerminalScreen& screen, const Box& box, const std::string& glyph) {
  int n = 0;
  for (int row = box.top + 1; row < box.bottom; ++row) {
    for (int col = box.left + 1; col < box.right; ++col) n += screen.cell(col, row).text == glyph;
  }
  return n;
}

// What the eye sees: a blank shows no foreground.
inline bool looks_the_same(const Cell& a, const Cell& b) {
  return a.text == b.text && a.bg == b.bg && a.reverse == b.reverse &&
         (a.text == " " || a.fg == b.fg);
}

// Every cell of the screen, row by row.
using Picture = std::vector<std::vector<Cell>>;

inline Picture picture_of(const TerminalScreen& screen) {
  Picture p(static_cast<std::size_t>(screen.rows()));
  for (int row = 0; row < screen.rows(); ++row)
    for (int col = 0; col < screen.cols(); ++col)
      p[static_cast<std::size_t>(row)].push_back(screen.cell(col, row));
  return p;
}

inline bool looks_the_same(const Picture& a, const Picture& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t row = 0; row < a.size(); ++row) {
    if (a[row].size() != b[row].size()) return false;
    for (std::size_t col = 0; col < a[row].size(); ++col)
      if (!looks_the_same(a[row][col], b[row][col])) return false;
  }
  return true;
}

// Starts the game and waits until both movers have blinked and stand at
// their start cells: play has begun.
inline bool wait_for_play(PtySession& s, const Glyphs& g = kAsTheyAre) {
  using namespace std::chrono_literals;
  const auto red_shows = [&](const std::string& glyph) {
    const Cell c = s.screen().cell(kStarts[1].col, kStarts[1].row);
    return c.text == glyph && c.fg == kLichtrood;
  };
  if (!s.wait_until([&] { return red_shows(g.schild); })) return false;
  // The blink takes five times 200 ms. Play has begun once the mover has
  // stood as itself for longer than a blink's half; on a busy machine that
  // can be well after the blink's own second, so it is looked for a while.
  s.run_for(1000ms);
  const auto deadline = std::chrono::steady_clock::now() + PtySession::kDefaultTimeout;
  std::optional<std::chrono::steady_clock::time_point> standing_since;
  while (s.running()) {
    const auto now = std::chrono::steady_clock::now();
    if (!red_shows(g.schildpad))
      standing_since.reset();
    else if (!standing_since)
      standing_since = now;
    else if (now - *standing_since >= 300ms)
      return true;
    if (now >= deadline) return false;
    s.run_for(50ms);
  }
  return false;
}

inline bool closing_shown(const TerminalScreen& screen) {
  return screen.text(14, 23, static_cast<int>(kBedankt.size())) == kBedankt;
}

// The board right after start-up, cell by cell against the layout.

constexpr int kBlokken = 30;
constexpr int kBonussen = 15;

constexpr int kLegendeColumn = 8;
inline const std::vector<std::string> kLegendeRegels = {
    "Legende:",
    "   beweeg het ventje dmv de pijltjestoetsen",
    "   laat het stilstaan dmv de spatiebalk",
    "   stop het spel met escape",
};

// The legend's first line is on the screen: the game has started drawing.
inline bool legend_shown(const TerminalScreen& screen) {
  return screen.row(kLegende.top + 1).find(kLegendeRegels[0]) != std::string::npos;
}

// Right after the set-up each mover blinks at its start cell, over whatever
// the set-up placed there; the terminal first shows the board with the
// first mover already on it.
inline bool shows_mover(const TerminalScreen& screen, const Start& start,
                        const Glyphs& g = kAsTheyAre) {
  const Cell cell = screen.cell(start.col, start.row);
  return (cell.text == g.schild || cell.text == g.schildpad) && cell.fg == start.kleur &&
         cell.bg == kZwart;
}

inline int movers_shown(const TerminalScreen& screen, const Glyphs& g = kAsTheyAre) {
  int n = 0;
  for (const Start& start : kStarts) n += shows_mover(screen, start, g);
  return n;
}

inline bool frame_complete(const TerminalScreen& screen, const Box& box,
                           const Glyphs& g = kAsTheyAre) {
  for (int row = box.top; row <= box.bottom; ++row) {
    for (int col = box.left; col <= box.right; ++col) {
      if (box.on_frame(col, row) && screen.cell(col, row).text != g.blok) return false;
    }
  }
  return true;
}

// Both frames and every placed item are on the terminal, but for those a
// mover hides.
inline bool board_shown(const TerminalScreen& screen, const Glyphs& g = kAsTheyAre) {
  return frame_complete(screen, kLegende, g) && frame_complete(screen, kSpeelveld, g) &&
         count_inside(screen, kSpeelveld, g.blok) + count_inside(screen, kSpeelveld, kTilde) +
                 movers_shown(screen, g) >=
             kBlokken + kBonussen;
}

// The character and colours a cell must show; a blank only by its background.
struct Expected {
  std::string text;
  int fg;
  int bg;
};

inline Expected legend_cell(int col, int row) {
  const std::string& line = kLegendeRegels[static_cast<std::size_t>(row - kLegende.top - 1)];
  const int i = col - kLegendeColumn;
  if (i >= 0 && i < static_cast<int>(line.size())) {
    return {std::string(1, line[static_cast<std::size_t>(i)]), kWit, kZwart};
  }
  return {kBlank, kWit, kZwart};
}

inline Expected field_cell(const Cell& cell, const Glyphs& g = kAsTheyAre) {
  if (cell.text == g.blok) return {g.blok, kWit, kZwart};
  if (cell.text == kTilde) return {kTilde, kLichtgroen, kZwart};
  return {kBlank, kWit, kZwart};
}

inline std::string describe(const Cell& cell) {
  return "'" + cell.text + "' " + std::to_string(cell.fg) + " on " + std::to_string(cell.bg);
}

inline bool matches(const Expected& want, const Cell& cell) {
  return cell.text == want.text && cell.bg == want.bg &&
         (want.text == kBlank || cell.fg == want.fg);
}

// Every cell of the screen against the layout; one line per wrong cell.
// `shown_width`, when given, is how many cells of each row the terminal
// reported: a text dump that leaves out the blanks at the end of a row says
// nothing of their colours, so past it a cell need only be blank.
inline std::vector<std::string> layout_problems(const TerminalScreen& screen,
                                                const std::vector<int>& shown_width = {},
                                                const Glyphs& g = kAsTheyAre) {
  std::vector<std::string> problems;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const Cell cell = screen.cell(col, row);
      Expected want{kBlank, kWit, kZwart};
      if (kLegende.on_frame(col, row) || kSpeelveld.on_frame(col, row)) {
        want = {g.blok, kWit, kZwart};
      } else if (kLegende.inside(col, row)) {
        want = legend_cell(col, row);
      } else if (kSpeelveld.inside(col, row)) {
        want = field_cell(cell, g);
      }
      const bool mover = std::any_of(kStarts.begin(), kStarts.end(), [&](const Start& s) {
        return s.col == col && s.row == row && shows_mover(screen, s, g);
      });
      const bool beyond = static_cast<std::size_t>(row) < shown_width.size() &&
                          col >= shown_width[static_cast<std::size_t>(row)];
      if (beyond && cell.text == kBlank && want.text == kBlank) continue;
      if (!mover && !matches(want, cell)) {
        problems.push_back("(" + std::to_string(col) + ", " + std::to_string(row) + ") shows " +
                           describe(cell) + ", wanted '" + want.text + "' " +
                           std::to_string(want.fg) + " on " + std::to_string(want.bg));
      }
    }
  }
  return problems;
}

// The whole board: its item counts first, then every cell against the
// layout. A mover may hide one item on its start cell; no other item may be
// missing, and none may be too many.
inline std::vector<std::string> board_problems(const TerminalScreen& screen,
                                               const std::vector<int>& shown_width = {},
                                               const Glyphs& g = kAsTheyAre) {
  std::vector<std::string> problems;
  const int blokken = count_inside(screen, kSpeelveld, g.blok);
  const int bonussen = count_inside(screen, kSpeelveld, kTilde);
  if (blokken > kBlokken)
    problems.push_back(std::to_string(blokken) + " obstacles, at most " + std::to_string(kBlokken));
  if (bonussen > kBonussen)
    problems.push_back(std::to_string(bonussen) + " bonuses, at most " + std::to_string(kBonussen));
  const int least = kBlokken + kBonussen - movers_shown(screen, g);
  if (blokken + bonussen < least)
    problems.push_back(std::to_string(blokken + bonussen) + " items, at least " +
                       std::to_string(least));
  const std::vector<std::string> cells = layout_problems(screen, shown_width, g);
  problems.insert(problems.end(), cells.begin(), cells.end());
  return problems;
}

inline std::string first_of(const std::vector<std::string>& problems) {
  std::string out;
  for (std::size_t i = 0; i < problems.size() && i < 20; ++i) out += problems[i] + "\n";
  return out;
}

}  // namespace e2e::game
