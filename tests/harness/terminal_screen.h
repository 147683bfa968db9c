// A terminal emulator's screen (libvterm), fed with a program's output and
// read back one cell at a time: what a user would see in a real terminal.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace e2e {

// Colours are indexes into the terminal's 16-colour palette (0 black ...
// 7 white, 8 bright black ... 15 bright white), or one of these:
constexpr int kDefaultColour = -1;  // the terminal's own default, never set by the program
constexpr int kOtherColour = -2;    // a colour outside the 16

struct Cell {
  std::string text;  // the character as UTF-8; a blank for an empty cell
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool reverse = false;  // shown in reverse video (fg and bg are as seen)

  friend bool operator==(const Cell& a, const Cell& b) {
    return a.text == b.text && a.fg == b.fg && a.bg == b.bg && a.reverse == b.reverse;
  }
  friend bool operator!=(const Cell& a, const Cell& b) { return !(a == b); }
};

struct Cursor {
  int col = 0;
  int row = 0;
  bool visible = true;
};

// The attributes the next character written would take.
struct Pen {
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool bold = false;
  bool reverse = false;

  bool is_default() const {
    return fg == kDefaultColour && bg == kDefaultColour && !bold && !reverse;
  }
};

class TerminalScreen {
 public:
  TerminalScreen(int cols, int rows);
  ~TerminalScreen();

  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Output of the program, in pieces of any size.
  void feed(std::string_view bytes);

  // Draws these characters two columns wide, as a terminal set up for East
  // Asian text draws those of ambiguous width (libvterm draws them one
  // column wide): its cursor, its wrap and its answers to where the cursor
  // is follow. Each is read back as itself, from the left one of its two
  // cells.
  void draw_wide(std::u32string characters) { wide_ = std::move(characters); }
  // What the terminal answered to queries in that output (device attributes,
  // cursor position reports), to be sent to the program; taken only once.
  std::string take_replies();

  void resize(int cols, int rows);
  int cols() const { return cols_; }
  int rows() const { return rows_; }

  // Columns and rows count from 0 at the top left; throws std::out_of_range
  // for a cell outside the screen.
  Cell cell(int col, int row) const;
  // `count` cells from (col, row) as UTF-8, blanks included.
  std::string text(int col, int row, int count) const;
  // A whole row, blanks included.
  std::string row(int row) const;
  // The whole screen, one line per row, trailing blanks dropped: for failure messages.
  std::string dump() const;

  Cursor cursor() const;
  Pen pen() const;

 private:
  friend struct TerminalScreenCallbacks;  // libvterm's hooks, in the source file

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int cols_;
  int rows_;
  std::string replies_;
  std::string held_back_;
  std::u32string wide_;
  bool cursor_visible_ = true;
};

}  // namespace e2e
