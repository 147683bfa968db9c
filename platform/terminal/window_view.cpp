#include "window_view.h"

#include <algorithm>
#include <cstddef>

#include "emu/console.h"
#include "emu/cp850.h"
#include "emu/terminal_codes.h"

namespace emu::terminal {
namespace {

// The rows down to the last one in view with something on it.
int rows_in_use(const ScreenBuffer& screen, int width, int height) {
  for (int y = height; y > 0; --y) {
    for (int x = 0; x < width; ++x) {
      const Cell& cell = screen.cell(x, y - 1);
      if (!cp850_is_blank(cell.ch) || (cell.attr & 0xF0) != 0) return y;
    }
  }
  return 0;
}

}  // namespace

bool too_small(int cols, int rows) { return cols < kMinWidth || rows < kMinHeight; }

int view_rows(int cols, int rows) { return too_small(cols, rows) ? rows - 1 : rows; }

void append_notice(int cols, int rows, std::string_view text, std::string& out) {
  // The last column is left alone: terminals differ on where the cursor is
  // after it was written.
  const std::size_t room = static_cast<std::size_t>(cols > 1 ? cols - 1 : cols);
  const std::string_view shown = text.substr(0, room);
  out += codes::kSaveCursor;
  codes::append_position(out, 0, rows - 1);
  out += codes::kResetColours;
  out += codes::kEraseRow;
  out += codes::kReverseVideo;
  out += shown;
  out.append(room - shown.size(), ' ');
  out += codes::kRestoreCursor;
}

void append_park(const ScreenBuffer& screen, int cols, int rows, std::string& out) {
  if (too_small(cols, rows)) {
    codes::append_position(out, 0, rows - 1);
    out += codes::kResetColours;
    out += codes::kEraseRow;
  }
  const CursorState& cursor = screen.cursor();
  const int width = std::min(cols, screen.width());
  const int height = std::min(view_rows(cols, rows), screen.height());
  if (cursor.visible && cursor.x < width && cursor.y < height) {
    codes::append_position(out, cursor.x, cursor.y);
    return;
  }
  const int below = rows_in_use(screen, width, height);
  if (below < rows) {
    codes::append_position(out, 0, below);
  } else {
    out += codes::kResetColours;  // the new line scrolls in the current background
    codes::append_position(out, 0, rows - 1);
    out += '\n';
  }
}

}  // namespace emu::terminal
