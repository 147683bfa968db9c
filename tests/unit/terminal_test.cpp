/*
 * Runs the console's terminal side end to end on a pseudo-terminal or on pipes. A test draws into
 * the shared Console's screen, calls on_clock_read() to have a frame sent, and reads with drain()
 * what came out at the other end; finish() then writes the last output and gives the terminal
 * back. Attached ties attach() to finish() and resets the Console, which outlives a test. The last
 * test covers write_all() alone.
 */
#include "emu/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

#include "emu/console.h"
#include "emu/fd_output.h"
#include "emu/input_reader.h"
#include "emu/test_hooks.h"
#include "support/cells.h"

namespace {

using cells::draw;
using emu::Console;

// Everything that is ready on fd, waiting a little for more.
std::string drain(int fd) {
  // The 20 ms wait starts anew after each read, so output counts as complete once it pauses that
  // long. An empty result means silence for that time, or a closed other end.
  std::string got;
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
    char bytes[4096];
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n <= 0) break;
    got.append(bytes, static_cast<std::size_t>(n));
  }
  return got;
}

struct Pty {
  Pty(int cols, int rows) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal. If
    // a step fails, slave is -1, which the tests check before use.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(slave, TIOCSWINSZ, &size);
  }
  ~Pty() {
    close(slave);
    close(master);
  }
  int master = -1;
  int slave = -1;
};

// Gives the terminal back even when a test fails half-way.
struct Attached {
  // Declare it after the Pty, so that it is destroyed first and finish() still has an open
  // descriptor. Tests that call finish() themselves reach it a second time in the destructor.
  Attached(int in, int out) { emu::terminal::attach(in, out); }
  ~Attached() {
    emu::terminal::finish();
    emu::test::reset_console(80, 40);
  }
};

bool same_mode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

struct Window {
  int cols;
  int rows;
  int width;
  int height;
  friend std::ostream& operator<<(std::ostream& o, const Window& w) {
    return o << w.cols << "x" << w.rows;
  }
};

class TerminalOnAPty : public ::testing::TestWithParam<Window> {};

TEST_P(TerminalOnAPty, RawWhileAttachedFramesOnPresentAndEverythingGivenBack) {
  const Window w = GetParam();
  Pty pty(w.cols, w.rows);
  ASSERT_GE(pty.slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  // Set here so that the checks can see ECHO, ICANON and IXON go and ISIG stay, whatever mode a
  // new pseudo-terminal starts with.
  before.c_lflag |= ECHO | ICANON | ISIG;
  before.c_iflag |= IXON;
  ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &before), 0);
  {
    Attached attached(pty.slave, pty.slave);
    Console& console = Console::instance();
    EXPECT_EQ(console.screen().width(), w.width);
    EXPECT_EQ(console.screen().height(), w.height);

    termios raw{};
    ASSERT_EQ(tcgetattr(pty.slave, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_EQ(raw.c_iflag & IXON, 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl+C still interrupts";
    EXPECT_EQ(raw.c_oflag, before.c_oflag) << "output is processed as before";

    console.screen().set_cursor_info(25, false);
    draw(console.screen(), 2, 1, "A", 0x0E);
    console.on_clock_read(console.now_ms());
    const std::string frame = drain(pty.master);
    // Input and output are one terminal here: the keyboard query comes first.
    const std::string query = emu::InputReader(pty.slave, true).start_sequence();
    // The A stands at column 2, row 1, counted from 0: after the clear come one line down, two
    // spaces, and bright yellow for 0x0E.
    EXPECT_EQ(frame, query + "\x1b[0;40m\x1b[H\x1b[2J\033D  \x1b[93mA\x1b[?25l");
    console.on_clock_read(console.now_ms());
    EXPECT_EQ(drain(pty.master), "") << "nothing changed, nothing sent";

    draw(console.screen(), 3, 1, "b", 0x0E);
    console.screen().set_cursor_position(4, 5);
    emu::terminal::finish();
    // The cursor already stands right of the A, so b needs no move. Row 1 is the last with content
    // and the cursor is hidden, so the shell gets the row below, 3 when counted from 1.
    EXPECT_EQ(drain(pty.master), "b\x1b[3H\x1b[0m\x1b[?25h")
        << "last frame, the cursor below it, shown";
    EXPECT_FALSE(console.input_may_come()) << "detached";
  }
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_TRUE(same_mode(after, before));
}

INSTANTIATE_TEST_SUITE_P(Windows, TerminalOnAPty,
                         ::testing::Values(Window{70, 33, 70, 33},    // the window's size
                                           Window{40, 10, 66, 31}));  // never below the board

// Where the terminal's cursor is left for the shell, in a 20 x 6 window.
struct Park {
  const char* what;
  int cursor_x;
  int cursor_y;
  bool visible;
  int content_row;  // -1: nothing on the screen
  const char* expected;
};

// Positions count from 0 on the screen and from 1 in the sequences, so a visible cursor at 4, 3 is
// parked at row 4, column 5. A hidden cursor, or one outside the 20 columns, gives the row below
// the content instead: row 4 for content in row 2. With content in the last row there is none
// below, and a line feed makes one.
class TerminalPark : public ::testing::TestWithParam<Park> {};

TEST_P(TerminalPark, TheShellCarriesOnBelowThePicture) {
  const Park& p = GetParam();
  Pty pty(20, 6);
  ASSERT_GE(pty.slave, 0);
  Attached attached(pty.slave, pty.slave);
  Console& console = Console::instance();
  if (p.content_row >= 0) draw(console.screen(), 3, p.content_row, "x", 0x0F);
  console.screen().set_cursor_position(p.cursor_x, p.cursor_y);
  console.screen().set_cursor_info(25, p.visible);
  console.on_clock_read(console.now_ms());
  // Discards the first frame, so that the comparison covers finish() alone.
  drain(pty.master);
  emu::terminal::finish();
  EXPECT_EQ(drain(pty.master), std::string(p.expected) + "\x1b[0m\x1b[?25h");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TerminalPark,
    ::testing::Values(Park{"VisibleCursorInView", 4, 3, true, 5, "\x1b[4;5H"},
                      Park{"HiddenCursor", 4, 3, false, 2, "\x1b[4H"},
                      Park{"VisibleCursorOutOfView", 30, 2, true, 1, "\x1b[3H"},
                      Park{"EmptyScreen", 4, 3, false, -1, "\x1b[H"},
                      // The tty turns LF into CR LF.
                      Park{"PictureDownToTheLastRow", 4, 3, false, 5, "\x1b[0m\x1b[6H\r\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Terminal, WithoutATerminalNoControlSequenceAndTheLastScreenAsTextAtTheEnd) {
  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  // Closing the write end makes the input end at once, which input_may_come() must reflect after
  // the poll.
  close(in[1]);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  {
    Attached attached(in[0], out[1]);
    Console& console = Console::instance();
    EXPECT_EQ(console.screen().width(), 80);
    EXPECT_EQ(console.screen().height(), 31);
    draw(console.screen(), 8, 3, "Legende:", 0x0F);
    draw(console.screen(), 2, 5, "\xb2\xcf", 0x0E);
    console.on_clock_read(console.now_ms());
    console.on_input_poll();
    EXPECT_EQ(drain(out[0]), "");
    EXPECT_FALSE(console.input_may_come()) << "the pipe has ended";
    emu::terminal::finish();
    // Rows 0 to 2 are the three leading line feeds. Trailing blanks and the empty rows below row 5
    // are left out, and the bytes B2 and CF come out as UTF-8.
    EXPECT_EQ(drain(out[0]), "\n\n\n        Legende:\n\n  ▓¤\n");
  }
  close(in[0]);
  close(out[0]);
  close(out[1]);
}

TEST(FdOutput, WritesEverythingThroughAFullNonBlockingPipe) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  fcntl(p[1], F_SETFL, O_NONBLOCK);
  std::string bytes(1 << 20, '\0');
  // A megabyte is more than a pipe holds by default, so write_all() has to wait for room. The
  // pattern repeats after 251 bytes, and no power of two is a multiple of that, so a lost or
  // doubled block shows as a mismatch.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  std::string got;
  std::thread reader([&] {
    char chunk[8192];
    for (ssize_t n; (n = read(p[0], chunk, sizeof chunk)) > 0;)
      got.append(chunk, static_cast<std::size_t>(n));
  });
  const bool ok = emu::write_all(p[1], bytes);
  // The reader's loop ends at end of file, which comes once this end is closed; joining first
  // would wait forever.
  close(p[1]);
  reader.join();
  close(p[0]);
  EXPECT_TRUE(ok);
  EXPECT_EQ(got, bytes);
}

}  // namespace
