// The game's layout and glyphs as a terminal shows them, shared by the
// scenarios that read the game off the screen.
#pragma once

#include <string>
#include <vector>

#include "harness/console_colour.h"
#include "harness/pty_session.h"
#include "harness/terminal_screen.h"

namespace e2e::game {

constexpr int kCols = 80;
constexpr int kRows = 32;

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

// A mover's start cell (absolute) and the colour it is drawn in.
struct Start {
  int col, row, kleur;
};
const std::vector<Start> kStarts = {{11, 13, kGeel}, {20, 22, kLichtrood}};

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
// their start cells: the moment the first pass runs.
inline bool wait_for_play(PtySession& s) {
  const bool blinking = s.wait_until([&] {
    const Cell c = s.screen().cell(kStarts[1].col, kStarts[1].row);
    return c.text == kSchild && c.fg == kLichtrood;
  });
  if (!blinking) return false;
  s.run_for(std::chrono::milliseconds(1300));
  const Cell c = s.screen().cell(kStarts[1].col, kStarts[1].row);
  return c.text == kSchildpad && c.fg == kLichtrood;
}

inline bool closing_shown(const TerminalScreen& screen) {
  return screen.text(14, 23, static_cast<int>(kBedankt.size())) == kBedankt;
}

}  // namespace e2e::game
