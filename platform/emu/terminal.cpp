#include "terminal.h"

#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "console.h"
#include "cp850.h"
#include "fd_output.h"
#include "input_reader.h"
#include "plain_text.h"
#include "renderer.h"
#include "signals.h"
#include "terminal_codes.h"
#include "tty.h"

namespace emu::terminal {
namespace {

// A console without a terminal behind it has the size of a default window.
constexpr int kDefaultCols = 80;
constexpr int kDefaultRows = 25;

constexpr std::string_view kColoursAndCursorBack = "\x1b[0m\x1b[?25h";

// Shown on the window's last row, in reverse video, while the window is
// too small for the board. The row is erased first, so that nothing is left
// of what it showed before; all of it between a save and a restore of the
// terminal's cursor and colours, so that it changes nothing the renderer
// knows of the terminal.
constexpr std::string_view kTooSmall = "Venster te klein: vergroot tot 66 x 31";
static_assert(kMinWidth == 66 && kMinHeight == 31, "the size the notice asks for");
constexpr std::string_view kSaveCursor = "\0337";
constexpr std::string_view kRestoreCursor = "\0338";
constexpr std::string_view kReverse = "\x1b[7m";
constexpr std::string_view kEraseRow = "\x1b[0m\x1b[2K";

// The bytes that put the terminal's cursor where the shell carries on.
struct Park {
  char bytes[64];
  std::size_t length;
};

// Everything the signal handlers need, in plain static storage.
struct Restore {
  int in_fd = -1;
  int out_fd = -1;
  bool in_terminal = false;
  bool out_terminal = false;
  bool mode_saved = false;
  termios mode{};
  termios raw{};
  const InputReader* reader = nullptr;
  // The park for the frame shown last; two of them, so that a handler
  // never reads the one being written.
  Park park[2] = {};
  volatile sig_atomic_t park_shown = 0;
};
Restore restore;

// What runs the frames and the keyboard; made at attach, gone at finish.
struct Attachment {
  Attachment(int in_fd, bool in_terminal) : reader(in_fd, in_terminal) {}
  InputReader reader;
  Renderer renderer;
  int cols = kDefaultCols;
  int rows = kDefaultRows;
  bool notice_shown = false;
  std::string bytes;
  std::string park;
};
Attachment* attachment = nullptr;

bool too_small(const Attachment& a) { return a.cols < kMinWidth || a.rows < kMinHeight; }

// The rows that show the buffer: all but the notice's.
int view_rows(const Attachment& a) { return too_small(a) ? a.rows - 1 : a.rows; }

void append_notice(const Attachment& a, std::string& out) {
  // The last column is left alone: terminals differ on where the cursor is
  // after it was written.
  const std::size_t room = static_cast<std::size_t>(a.cols > 1 ? a.cols - 1 : a.cols);
  const std::string_view text = kTooSmall.substr(0, room);
  out += kSaveCursor;
  codes::append_position(out, 0, a.rows - 1);
  out += kEraseRow;
  out += kReverse;
  out += text;
  out.append(room - text.size(), ' ');
  out += kRestoreCursor;
}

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

// Where the shell carries on: at the buffer's cursor when the user can see
// it there, so that what comes next follows the last text; otherwise at the
// start of the row below the last one with something on it, which is a new
// line below the view when that row is the view's last. The notice goes
// first.
void append_park(const ScreenBuffer& screen, std::string& out) {
  const Attachment& a = *attachment;
  if (too_small(a)) {
    codes::append_position(out, 0, a.rows - 1);
    out += kEraseRow;
  }
  const CursorState& cursor = screen.cursor();
  const int width = std::min(a.cols, screen.width());
  const int height = std::min(view_rows(a), screen.height());
  if (cursor.visible && cursor.x < width && cursor.y < height) {
    codes::append_position(out, cursor.x, cursor.y);
    return;
  }
  const int below = rows_in_use(screen, width, height);
  if (below < a.rows) {
    codes::append_position(out, 0, below);
  } else {
    out += codes::kResetColours;  // the new line scrolls in the current background
    codes::append_position(out, 0, a.rows - 1);
    out += '\n';
  }
}

// Keeps the park of the frame just sent for the handlers.
void keep_park(const ScreenBuffer& screen) {
  std::string& bytes = attachment->park;
  bytes.clear();
  append_park(screen, bytes);
  const int next = 1 - restore.park_shown;
  Park& park = restore.park[next];
  park.length = std::min(bytes.size(), sizeof park.bytes);
  bytes.copy(park.bytes, park.length);
  restore.park_shown = next;
}

// A resize, or a continue after the terminal was someone else's: the
// window's size again, and a full repaint.
void catch_up() {
  const bool continued = signals::take_continued();
  const bool resized = signals::take_window_changed();
  if (!continued && !resized) return;
  Attachment& a = *attachment;
  if (restore.out_terminal) window_size(restore.out_fd, a.cols, a.rows);
  a.renderer.invalidate();
  a.notice_shown = false;
  Console::instance().screen().mark_dirty();
}

bool pump(void*) {
  catch_up();
  Console& console = Console::instance();
  attachment->bytes.clear();
  const bool open = attachment->reader.pump(console.input(), console.now_ms(), attachment->bytes);
  // Replies about the keyboard go to the terminal the keys come from.
  if (!attachment->bytes.empty() && restore.in_terminal)
    write_all(restore.in_fd, attachment->bytes);
  return open;
}

void present(void*) {
  catch_up();
  ScreenBuffer& screen = Console::instance().screen();
  if (!screen.dirty()) return;
  screen.clear_dirty();
  if (!restore.out_terminal) return;
  Attachment& a = *attachment;
  a.bytes.clear();
  a.renderer.render(screen, a.cols, view_rows(a), a.bytes);
  if (too_small(a) && (!a.bytes.empty() || !a.notice_shown)) {
    append_notice(a, a.bytes);
    a.notice_shown = true;
  }
  if (a.bytes.empty()) return;
  write_all(restore.out_fd, a.bytes);
  keep_park(screen);
}

// Colours reset, cursor shown, keyboard and input mode as they were found.
void give_back() {
  if (restore.out_terminal) write_all(restore.out_fd, kColoursAndCursorBack);
  if (restore.in_terminal && restore.reader)
    write_all(restore.in_fd, restore.reader->restore_sequence());
  if (restore.mode_saved) set_mode(restore.in_fd, restore.mode);
}

// From a signal handler: the cursor below the picture, and the terminal
// given back.
void leave() {
  if (restore.out_terminal) {
    const Park& park = restore.park[restore.park_shown];
    write_all(restore.out_fd, std::string_view(park.bytes, park.length));
  }
  give_back();
}

// From a signal handler, when the program continues after leave.
void take_again() {
  if (restore.mode_saved) set_mode(restore.in_fd, restore.raw);
  if (restore.in_terminal && restore.reader)
    write_all(restore.in_fd, restore.reader->resume_sequence());
}

}  // namespace

void attach(int in_fd, int out_fd) {
  if (attachment) finish();
  Console& console = Console::instance();
  // No handler runs before everything it reads is in place.
  const signals::Blocked blocked;
  restore.in_fd = in_fd;
  restore.out_fd = out_fd;
  restore.in_terminal = is_terminal(in_fd);
  restore.out_terminal = is_terminal(out_fd);
  restore.mode_saved = false;
  restore.park[0].length = 0;
  restore.park_shown = 0;

  attachment = new Attachment(in_fd, restore.in_terminal);
  restore.reader = &attachment->reader;
  if (!restore.out_terminal || !window_size(out_fd, attachment->cols, attachment->rows)) {
    attachment->cols = kDefaultCols;
    attachment->rows = kDefaultRows;
  }
  console.resize(attachment->cols, attachment->rows);

  if (restore.in_terminal) {
    restore.mode_saved = enter_raw_mode(in_fd, restore.mode);
    restore.raw = raw_mode(restore.mode);
    write_all(in_fd, attachment->reader.start_sequence());
  }
  if (restore.in_terminal || restore.out_terminal) {
    signals::Actions actions;
    actions.leave = leave;
    actions.resume = take_again;
    signals::install(actions, restore.out_terminal);
  }
  Frontend frontend;
  frontend.pump_input = pump;
  frontend.present = present;
  console.attach(frontend);
}

void finish() {
  if (!attachment) return;
  // A signal now waits until the terminal is back, and then meets the
  // disposition the program started with.
  const signals::Blocked blocked;
  Console& console = Console::instance();
  console.detach();
  ScreenBuffer& screen = console.screen();
  std::string& out = attachment->bytes;
  out.clear();
  if (restore.out_terminal) {
    catch_up();
    attachment->renderer.render(screen, attachment->cols, view_rows(*attachment), out);
    append_park(screen, out);
  } else {
    out = plain_text(screen);
  }
  screen.clear_dirty();
  write_all(restore.out_fd, out);
  give_back();
  signals::remove();
  restore.mode_saved = false;
  restore.reader = nullptr;
  delete attachment;
  attachment = nullptr;
}

}  // namespace emu::terminal
