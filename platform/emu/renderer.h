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
//
// Only the rows the buffer reports changed since the last frame are looked
// at, cell by cell, so a frame of a few cells costs little.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cp850.h"
#include "screen_buffer.h"

namespace emu {

// How a cell's byte is written to the terminal: one column's bytes.
using GlyphBytes = std::string_view (*)(unsigned char byte);

class Renderer {
 public:
  // Glyphs as code page 850 in UTF-8 unless told otherwise (a terminal in
  // another character set); the next frame repaints in full.
  void set_glyphs(GlyphBytes glyphs) {
    glyph_ = glyphs;
    valid_ = false;
  }

  // Whether the terminal's erases fill with the current background colour,
  // as most do; where they fill with the terminal's own default colours
  // (GNU screen without defbce), nothing is left to an erase: every cell in
  // view is drawn, blank ones too. The next frame repaints in full.
  void set_erases_in_colour(bool erases) {
    erases_in_colour_ = erases;
    valid_ = false;
  }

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
    friend bool operator!=(Look a, Look b) { return !(a == b); }
  };
  static Look look_of(const Cell& cell);
  static constexpr Look kBlack{' ', 0, 0};

  // A cell to draw. Its group is the colour it was written in, visible or
  // not, so that a mover's erased cell goes with the mover's new one.
  struct Change {
    int x;
    int y;
    Look look;
    std::uint8_t group;
  };
  using Changes = std::vector<Change>;

  // What we know of the terminal: its cursor and its current colours.
  // An empty colour or cursor state is one not known.
  struct Pen {
    int x = 0;
    int y = 0;
    bool placed = false;  // x, y are known
    std::optional<std::uint8_t> fg;
    std::optional<std::uint8_t> bg;
    std::optional<bool> cursor_shown;
  };

  // A cursor move: a step to the row (leaving the column as it is, or at 0),
  // then one along it from column `from`; or the absolute position.
  enum class Vertical { Absolute, None, Up, Down, ReverseIndex, Index, NextLine };
  enum class Horizontal { None, Right, Left, Backspace, Return, ReturnRight, Rewrite };
  struct Move {
    Vertical vertical = Vertical::Absolute;
    Horizontal horizontal = Horizontal::None;
    int from = 0;
    std::size_t size = 0;  // its bytes
  };

  // One way to draw the frame: the changes in some order, onto what the
  // terminal shows or onto a cleared screen.
  struct Plan {
    // The cells it draws, whatever their order: every cell not blank on
    // black for a plan that clears (every cell where an erase is not in
    // colour), else the cells that changed.
    const Changes* covers = nullptr;
    bool clear = false;
    std::string bytes;
    Pen pen;
  };

  // A frame with nothing known of the terminal: forget what was shown.
  void reset(const ScreenBuffer& buffer, int cols, int rows, int width, int height);
  // The ways to draw the first frame, and the changes since the last one;
  // the shortest is left in frame_.best.
  void plan_first_frame(const ScreenBuffer& buffer);
  void plan_changes(const ScreenBuffer& buffer);

  // The cells that look different from what was sent, in reading order.
  void find_changes(const ScreenBuffer& buffer);
  // Every cell that is not blank on black, for drawing on a cleared screen;
  // every cell, where the clear does not leave them black.
  void find_all(const ScreenBuffer& buffer);
  // `in` grouped by colour: `first` (if there are any of it), then the most
  // frequent colours; reading order within a colour. Gives the colour it
  // begins with; nothing, and `out` left as it was, when that order is the
  // order of `in` or would begin with `unless_first`.
  static std::optional<std::uint8_t> group_by_colour(
      const Changes& in, std::optional<std::uint8_t> first, Changes& out,
      std::optional<std::uint8_t> unless_first = std::nullopt);

  void draw(const Changes& changes, bool clear, Plan& plan);
  // Draws another way into frame_.other, and keeps it as frame_.best if it
  // is shorter.
  void keep_if_shorter(const Changes& changes, bool clear);
  // What the terminal shows once the plan is sent.
  void apply(const Plan& plan);
  // A stamp no cell carries yet.
  void next_stamp();

  // How the cell looks at this point of the plan being drawn.
  Look showing(int x, int y) const {
    const std::size_t i = at(x, y);
    if (frame_.drawn[i] == frame_.stamp) return frame_.drawn_look[i];
    return frame_.clearing ? kBlack : known_.shown[i];
  }
  // Moves the pen to (x, y) the cheapest way: chosen, then written.
  void move_to(int x, int y, Pen& pen, std::string& out) const;
  Move choose_move(int x, int y, const Pen& pen) const;
  // The cheapest step along row y from column `from` to x, if one costs
  // less than `limit`.
  std::optional<Move> choose_horizontal(int from, int x, int y, const Pen& pen,
                                        std::size_t limit) const;
  void write_move(const Move& move, int x, int y, const Pen& pen, std::string& out) const;
  std::size_t rewrite_size(int from, int to, int y, const Pen& pen, std::size_t limit) const;
  void rewrite(int from, int to, int y, std::string& out) const;
  static void set_colours(Look look, Pen& pen, std::string& out);
  void put(Look look, int x, Pen& pen, std::string& out) const;
  void place_cursor(const ScreenBuffer& buffer, Pen& pen, std::string& out);
  std::size_t at(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  bool valid_ = false;
  bool erases_in_colour_ = true;
  GlyphBytes glyph_ = cp850_utf8;
  int cols_ = 0;
  int rows_ = 0;
  int width_ = 0;  // the part of the buffer in view
  int height_ = 0;

  // What the terminal shows, as the frames sent tell it: kept from one
  // frame to the next, forgotten when the terminal is invalidated.
  struct Known {
    std::vector<Look> shown;                  // what the terminal shows, row by row
    std::vector<Cell> seen;                   // the buffer's cells when they were last sent
    std::vector<std::uint64_t> row_versions;  // and its rows' versions then
    Pen pen;
  };
  Known known_;

  // The work of one frame: the cells to draw and the ways tried to draw
  // them; kept from frame to frame only so that their memory is.
  struct Scratch {
    Plan best;
    Plan other;
    Changes changes;
    Changes grouped;
    Changes all;
    // Cells drawn by the plan being drawn carry its stamp, with their look.
    std::vector<std::uint32_t> drawn;
    std::vector<Look> drawn_look;
    std::uint32_t stamp = 0;
    bool clearing = false;
  };
  Scratch frame_;
};

}  // namespace emu
