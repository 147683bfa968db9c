// Makes a terminal show a screen buffer. Pure: it keeps the frame it sent
// last (what the terminal shows now) and produces the bytes of the next
// frame, and does no I/O itself.
//
// A frame sends only the cells that look different, with the colour codes
// only where the visible colour changes and the cheapest cursor move
// between them; it ends by showing the cursor at the buffer's cursor, or
// hiding it. It never relies on where the terminal's cursor is after the
// last column was written (terminals differ on that), never writes a
// control byte as a glyph, and never switches screens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen_buffer.h"

namespace emu {

class Renderer {
 public:
  // The next frame repaints everything and assumes nothing about the
  // terminal (its colours, cursor position and visibility): the first
  // frame, and after the terminal was resized or used by another program.
  void invalidate() { valid_ = false; }

  // Appends to `out` the bytes that make a terminal of cols × rows show
  // the buffer, clipped to the terminal where the buffer is larger.
  void render(const ScreenBuffer& buffer, int cols, int rows, std::string& out);

 private:
  // What a cell looks like: a blank keeps no foreground, since none shows.
  struct Look {
    unsigned char glyph;
    std::uint8_t fg;
    std::uint8_t bg;
    friend bool operator==(Look a, Look b) {
      return a.glyph == b.glyph && a.fg == b.fg && a.bg == b.bg;
    }
  };
  static Look look_of(const Cell& cell);
  static constexpr Look kBlack{' ', 0, 0};

  // What we know of the terminal: its cursor and its current colours.
  struct Pen {
    int x = 0;
    int y = 0;
    bool placed = false;  // x, y are known
    int fg = -1;          // -1: not known
    int bg = -1;
    int cursor_shown = -1;  // 0, 1, or -1: not known
  };

  using Grid = std::vector<Look>;  // what the terminal shows, row by row
  struct Attempt {
    std::string bytes;
    Pen pen;
    Grid screen;
  };

  // One way to draw the frame: onto what the terminal shows, or onto a
  // cleared screen; the cells in reading order, or grouped by colour (which
  // saves colour codes where colours alternate along the rows).
  Attempt attempt(const ScreenBuffer& buffer, bool clear, bool by_colour) const;
  // Sends the cells whose look differs from `screen`: the blanks if
  // `blanks`, the glyphs in foreground `colour` (any, if negative).
  void paint(const ScreenBuffer& buffer, bool blanks, int colour, Attempt& a) const;
  void move_to(const Grid& screen, int x, int y, Pen& pen, std::string& out) const;
  std::size_t rewrite_size(const Grid& screen, int from, int to, int y, const Pen& pen,
                           std::size_t limit) const;
  static void set_colours(Look look, Pen& pen, std::string& out);
  void put(Look look, int x, Pen& pen, std::string& out) const;
  void place_cursor(const ScreenBuffer& buffer, Pen& pen, std::string& out) const;
  std::size_t at(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  bool valid_ = false;
  int cols_ = 0;
  int rows_ = 0;
  int width_ = 0;  // the part of the buffer in view
  int height_ = 0;
  Grid shown_;
  Pen pen_;
};

}  // namespace emu
