#include "terminal.h"

#include <termios.h>

#include <algorithm>
#include <string>

#include "console.h"
#include "cp850.h"
#include "fd_output.h"
#include "input_reader.h"
#include "plain_text.h"
#include "renderer.h"
#include "terminal_codes.h"
#include "tty.h"

namespace emu::terminal {
namespace {

// A console without a terminal behind it has the size of a default window.
constexpr int kDefaultCols = 80;
constexpr int kDefaultRows = 25;

constexpr const char* kColoursAndCursorBack = "\x1b[0m\x1b[?25h";

// Everything give_back needs, in plain static storage.
struct Restore {
  int in_fd = -1;
  int out_fd = -1;
  bool in_terminal = false;
  bool out_terminal = false;
  bool mode_saved = false;
  termios mode{};
  const InputReader* reader = nullptr;
};
Restore restore;

// What runs the frames and the keyboard; made at attach, gone at finish.
struct Attachment {
  Attachment(int in_fd, bool in_terminal) : reader(in_fd, in_terminal) {}
  InputReader reader;
  Renderer renderer;
  int cols = kDefaultCols;
  int rows = kDefaultRows;
  std::string bytes;
};
Attachment* attachment = nullptr;

bool pump(void*) {
  Console& console = Console::instance();
  attachment->bytes.clear();
  const bool open = attachment->reader.pump(console.input(), console.now_ms(), attachment->bytes);
  // Replies about the keyboard go to the terminal the keys come from.
  if (!attachment->bytes.empty() && restore.in_terminal)
    write_all(restore.in_fd, attachment->bytes);
  return open;
}

void present(void*) {
  ScreenBuffer& screen = Console::instance().screen();
  if (!screen.dirty()) return;
  screen.clear_dirty();
  if (!restore.out_terminal) return;
  attachment->bytes.clear();
  attachment->renderer.render(screen, attachment->cols, attachment->rows, attachment->bytes);
  if (!attachment->bytes.empty()) write_all(restore.out_fd, attachment->bytes);
}

// Where the shell carries on: at the buffer's cursor when the user can see
// it there, so that what comes next follows the last text; otherwise at the
// start of the row below the last one with something on it, which is a new
// line below the view when that row is the view's last.
void park_cursor(const ScreenBuffer& screen, std::string& out) {
  const CursorState& cursor = screen.cursor();
  const int width = std::min(attachment->cols, screen.width());
  const int height = std::min(attachment->rows, screen.height());
  if (cursor.visible && cursor.x < width && cursor.y < height) {
    codes::append_position(out, cursor.x, cursor.y);
    return;
  }
  int below = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Cell& cell = screen.cell(x, y);
      if (!cp850_is_blank(cell.ch) || (cell.attr & 0xF0) != 0) {
        below = y + 1;
        break;
      }
    }
  }
  if (below < attachment->rows) {
    codes::append_position(out, 0, below);
  } else {
    out += codes::kResetColours;  // the new line scrolls in the current background
    codes::append_position(out, 0, attachment->rows - 1);
    out += '\n';
  }
}

}  // namespace

void attach(int in_fd, int out_fd) {
  if (attachment) finish();
  Console& console = Console::instance();
  restore = Restore{};
  restore.in_fd = in_fd;
  restore.out_fd = out_fd;
  restore.in_terminal = is_terminal(in_fd);
  restore.out_terminal = is_terminal(out_fd);

  attachment = new Attachment(in_fd, restore.in_terminal);
  restore.reader = &attachment->reader;
  if (!restore.out_terminal || !window_size(out_fd, attachment->cols, attachment->rows)) {
    attachment->cols = kDefaultCols;
    attachment->rows = kDefaultRows;
  }
  console.resize(attachment->cols, attachment->rows);

  if (restore.in_terminal) {
    restore.mode_saved = enter_raw_mode(in_fd, restore.mode);
    write_all(in_fd, attachment->reader.start_sequence());
  }
  Frontend frontend;
  frontend.pump_input = pump;
  frontend.present = present;
  console.attach(frontend);
}

void finish() {
  if (!attachment) return;
  Console& console = Console::instance();
  console.detach();
  ScreenBuffer& screen = console.screen();
  std::string& out = attachment->bytes;
  out.clear();
  if (restore.out_terminal) {
    attachment->renderer.render(screen, attachment->cols, attachment->rows, out);
    park_cursor(screen, out);
  } else {
    out = plain_text(screen);
  }
  screen.clear_dirty();
  write_all(restore.out_fd, out);
  give_back();
  restore.reader = nullptr;
  delete attachment;
  attachment = nullptr;
}

void give_back() {
  if (restore.out_terminal) {
    write_all(restore.out_fd, kColoursAndCursorBack);
  }
  if (restore.in_terminal && restore.reader) {
    write_all(restore.in_fd, restore.reader->restore_sequence());
  }
  if (restore.mode_saved) {
    restore_mode(restore.in_fd, restore.mode);
    restore.mode_saved = false;
  }
}

}  // namespace emu::terminal
