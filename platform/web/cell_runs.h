// Which cells the page must draw again: those that changed since the last
// frame it was given, as runs of one attribute along a row, and the
// cursor when its look changed. Pure: the page's script applies what this
// gives to the grid of cells it shows.
#pragma once

#include <cstdint>
#include <vector>

#include "emu/screen_buffer.h"

namespace emu::web {

// Cells [x, x + length) of row y, all of them changed, all in `attr`.
struct CellRun {
  int x = 0;
  int y = 0;
  int length = 0;
  std::uint16_t attr = 0;

  friend bool operator==(const CellRun& a, const CellRun& b) {
    return a.x == b.x && a.y == b.y && a.length == b.length && a.attr == b.attr;
  }
};

class CellRuns {
 public:
  // Appends to `runs` every run that takes the page from the last frame to
  // `screen`, row by row, left to right; rows whose version is the one
  // last seen are passed over. The first frame, and the first after the
  // buffer's size changed or `forget`, has every cell.
  void diff(const ScreenBuffer& screen, std::vector<CellRun>& runs);

  // True once for each change in what the cursor looks like (where it is,
  // its size, whether it shows), and for the first frame.
  bool cursor_changed(const ScreenBuffer& screen);

  // The next frame draws the whole grid again.
  void forget();

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Cell> shown_;
  std::vector<std::uint64_t> versions_;
  bool cursor_known_ = false;
  CursorState cursor_;
};

// The frame as the page reads it, appended to `out`: for each run its
// column, row and length (two bytes each, low byte first), its attribute's
// low byte (foreground + 16 × background), then each cell's byte.
void encode(const ScreenBuffer& screen, const std::vector<CellRun>& runs,
            std::vector<unsigned char>& out);

}  // namespace emu::web
