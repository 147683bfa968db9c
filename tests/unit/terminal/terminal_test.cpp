#include "terminal/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

#include "emu/console.h"
#include "emu/testing/test_hooks.h"
#include "support/cells.h"
#include "support/pty_pair.h"
#include "terminal/fd_output.h"
#include "terminal/keyboard_protocol.h"
#include "terminal/tty.h"
#include "terminal/width_probe.h"

namespace {

using cells::draw;
using emu::Console;

using pty::drain;
using pty::mode_changes;
using Pty = pty::Pair;

// The game's notice, as the game gives it.
constexpr const char* kTooSmall = "Venster te klein: vergroot tot 66 x 31";

// Gives the terminal back even when a test fails half-way.
struct Attached {
  Attached(int in, int out) {
    emu::terminal::set_too_small_notice(kTooSmall);
    emu::terminal::attach(in, out);
  }
  // On a terminal that answers the width probe as one that draws every
  // glyph one column wide.
  explicit Attached(const Pty& pty) : Attached(pty.slave, pty.slave) {
    pty::answer_the_width_probe(pty);
  }
  ~Attached() {
    emu::terminal::finish();
    emu::test::reset_console(80, 40);
  }
};

struct Window {
  int cols;
  int rows;
  int width;
  int height;
  const char* notice;  // after each frame while the window is too small
  const char* erase;   // of the notice, at the end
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
  before.c_lflag |= ECHO | ICANON | ISIG;
  before.c_iflag |= IXON;
  ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &before), 0);
  {
    Attached attached(pty);
    Console& console = Console::instance();
    EXPECT_EQ(console.screen().width(), w.width);
    EXPECT_EQ(console.screen().height(), w.height);

    termios raw{};
    ASSERT_EQ(tcgetattr(pty.slave, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_EQ(raw.c_iflag & IXON, 0u);
    // The pty is not the test's controlling terminal: its driver would send
    // the signals of Ctrl+C to nobody, so the program reads the keys itself.
    EXPECT_EQ(raw.c_lflag & ISIG, 0u) << "signal keys read by the program";
    EXPECT_EQ(raw.c_oflag, before.c_oflag) << "output is processed as before";

    console.screen().set_cursor_info(25, false);
    draw(console.screen(), 2, 1, "A", 0x0E);
    console.on_clock_read(console.now_ms());
    const std::string frame = drain(pty.master);
    // Input and output are one terminal here: the width probe and the
    // keyboard query come first.
    const std::string query = std::string(emu::terminal::WidthProbe::kProbe) +
                              std::string(emu::terminal::keyboard_protocol::kQueries);
    EXPECT_EQ(frame, query + "\033[0;40m\033[H\033[2J\033D  \033[93mA\033[?25l" + w.notice);
    console.on_clock_read(console.now_ms());
    EXPECT_EQ(drain(pty.master), "") << "nothing changed, nothing sent";

    draw(console.screen(), 3, 1, "b", 0x0E);
    console.screen().set_cursor_position(4, 5);
    emu::terminal::finish();
    EXPECT_EQ(drain(pty.master), "b" + std::string(w.erase) + "\033[3H\033[0m\033[?25h")
        << "last frame, the cursor below it, shown";
    EXPECT_FALSE(console.input_may_come()) << "detached";
  }
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_EQ(mode_changes(before, after), "");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TerminalOnAPty,
    ::testing::Values(Window{70, 33, 70, 33, "", ""},  // the window's size
                                                       // Never below the board; the notice in
                                                       // reverse video between a save and a restore
                                                       // of the cursor, clear of the last column.
                      Window{40, 10, 66, 31,
                             "\0337\033[10H\033[0m\033[2K\033[7m"
                             "Venster te klein: vergroot tot 66 x 31 \0338",
                             "\033[10H\033[0m\033[2K"},
                      // Never above the largest buffer: the rest of the window
                      // stays blank.
                      Window{65535, 65535, emu::kMaxWidth, emu::kMaxHeight, "", ""},
                      Window{20000, 5000, emu::kMaxWidth, emu::kMaxHeight, "", ""}));

// Where the terminal's cursor is left for the shell.
struct Park {
  const char* what;
  int cols;
  int rows;
  int cursor_x;
  int cursor_y;
  bool visible;
  int content_row;  // -1: nothing on the screen
  const char* expected;
};

void PrintTo(const Park& p, std::ostream* os) { *os << p.what; }

class TerminalPark : public ::testing::TestWithParam<Park> {};

TEST_P(TerminalPark, TheShellCarriesOnBelowThePicture) {
  const Park& p = GetParam();
  Pty pty(p.cols, p.rows);
  ASSERT_GE(pty.slave, 0);
  Attached attached(pty);
  Console& console = Console::instance();
  if (p.content_row >= 0) draw(console.screen(), 3, p.content_row, "x", 0x0F);
  console.screen().set_cursor_position(p.cursor_x, p.cursor_y);
  console.screen().set_cursor_info(25, p.visible);
  console.on_clock_read(console.now_ms());
  drain(pty.master);
  emu::terminal::finish();
  // In a window too small for the board, the notice on its last row goes first.
  const std::string notice_off = p.rows < 31 ? "\033[6H\033[0m\033[2K" : "";
  EXPECT_EQ(drain(pty.master), notice_off + p.expected + "\033[0m\033[?25h");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TerminalPark,
    ::testing::Values(Park{"VisibleCursorInView", 20, 6, 4, 3, true, 4, "\033[4;5H"},
                      Park{"HiddenCursor", 20, 6, 4, 3, false, 2, "\033[4H"},
                      Park{"VisibleCursorOutOfView", 20, 6, 30, 2, true, 1, "\033[3H"},
                      Park{"VisibleCursorUnderTheNotice", 20, 6, 2, 5, true, 1, "\033[3H"},
                      Park{"EmptyScreen", 20, 6, 4, 3, false, -1, "\033[H"},
                      Park{"PictureDownToTheNotice", 20, 6, 4, 3, false, 4, "\033[6H"},
                      // The tty turns LF into CR LF.
                      Park{"PictureDownToTheLastRow", 66, 31, 4, 3, false, 30,
                           "\033[0m\033[31H\r\n"}),
    [](const auto& info) { return std::string(info.param.what); });

// After each resize, in this order: the window, and how the next frame
// must end (the notice while the window is too small).
struct Resize {
  int cols;
  int rows;
  bool clears;  // a window of one row has no room for anything but the notice
  const char* ends_with;
};

TEST(Terminal, AResizeRepaintsInFullAtTheNewSizeWhileTheBufferKeepsItsSize) {
  Pty pty(70, 33);
  ASSERT_GE(pty.slave, 0);
  Attached attached(pty);
  Console& console = Console::instance();
  console.screen().set_cursor_info(25, false);
  draw(console.screen(), 2, 1, "A", 0x0E);
  console.on_clock_read(console.now_ms());
  drain(pty.master);

  const Resize steps[] = {
      {40, 10, true,
       "\0337\033[10H\033[0m\033[2K\033[7mVenster te klein: vergroot tot 66 x 31 \0338"},
      {100, 40, true, "\033D  \033[93mA\033[?25l"},
      {12, 1, false, "\0337\033[H\033[0m\033[2K\033[7mVenster te \0338"},
      {66, 31, true, "\033D  \033[93mA\033[?25l"},
  };
  for (const Resize& step : steps) {
    SCOPED_TRACE(std::to_string(step.cols) + "x" + std::to_string(step.rows));
    pty.resize(step.cols, step.rows);
    raise(SIGWINCH);
    console.on_input_poll();
    const std::string frame = drain(pty.master);
    if (step.clears) {
      EXPECT_EQ(frame.find("\033[0;40m\033[H\033[2J"), 0u) << "a full repaint: " << frame;
    }
    const std::string end = step.ends_with;
    EXPECT_TRUE(frame.size() >= end.size() && frame.substr(frame.size() - end.size()) == end)
        << frame;
    EXPECT_EQ(console.screen().width(), 70);
    EXPECT_EQ(console.screen().height(), 33);
    console.on_input_poll();
    EXPECT_EQ(drain(pty.master), "") << "one repaint per resize";
  }
}

// The board's glyphs (▓ ~ ¤), on a terminal that answers the width probe as
// `answer` says, read by the console's own clock.
struct WidthCase {
  const char* what;
  const char* answer;  // to the probe; "" for none at all
  int frame_at_ms;     // the first frame goes out then, not before
  const char* drawn;   // as it
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.what; }

class TerminalWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(TerminalWidth, TheFirstFrameWaitsForTheAnswerAndIsDrawnOneCellAColumn) {
  const WidthCase& c = GetParam();
  std::int32_t now = 1000;
  emu::test::set_clock([&] { return now; });
  Pty pty(70, 33);
  ASSERT_GE(pty.slave, 0);
  {
    Attached attached(pty.slave, pty.slave);
    Console& console = Console::instance();
    EXPECT_EQ(drain(pty.master), std::string(emu::terminal::WidthProbe::kProbe) +
                                     std::string(emu::terminal::keyboard_protocol::kQueries));
    if (c.answer[0] != '\0') {
      ASSERT_EQ(write(pty.master, c.answer, std::strlen(c.answer)),
                static_cast<ssize_t>(std::strlen(c.answer)));
      pollfd p{pty.slave, POLLIN, 0};
      poll(&p, 1, 2000);
    }
    console.screen().set_cursor_info(25, false);
    draw(console.screen(), 0, 0, "\xb2~\xcf", 0x0F);
    for (; now < 1000 + c.frame_at_ms; ++now) {
      console.on_clock_read(now);
      ASSERT_EQ(drain(pty.master, 0), "") << "held at " << now - 1000 << " ms";
    }
    console.on_clock_read(now);
    EXPECT_EQ(drain(pty.master),
              std::string("\033[0;40m\033[H\033[2J\033[97m") + c.drawn + "\033[?25l");
    const auto start = std::chrono::steady_clock::now();
    emu::terminal::finish();
    if (c.answer[0] == '\0') {
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150))
          << "a terminal that answered nothing is not waited for again";
    }
  }
  emu::test::set_clock(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TerminalWidth,
    ::testing::Values(WidthCase{"OneColumn", "\033[2;5R", 0, "\u2593~\u00a4"},
                      WidthCase{"TwoColumns", "\033[2;9R", 0, "#~@"},
                      WidthCase{"OneOfThemTwo", "\033[2;6R\033[?62c", 0, "#~@"},
                      WidthCase{"OnlyTheAttributes", "\033[?62;22c", 0, "\u2593~\u00a4"},
                      WidthCase{"Nothing", "", 200, "\u2593~\u00a4"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Terminal, AWideAnswerThatComesLateRepaintsWithTheStandIns) {
  std::int32_t now = 0;
  emu::test::set_clock([&] { return now; });
  Pty pty(70, 33);
  ASSERT_GE(pty.slave, 0);
  {
    Attached attached(pty.slave, pty.slave);
    Console& console = Console::instance();
    console.screen().set_cursor_info(25, false);
    draw(console.screen(), 0, 0, "\xb2", 0x0F);
    now = 200;
    console.on_clock_read(now);
    EXPECT_NE(drain(pty.master).find("\u2593"), std::string::npos) << "drawn as it is";
    const char wide[] = "\033[2;9R";
    ASSERT_EQ(write(pty.master, wide, sizeof wide - 1), static_cast<ssize_t>(sizeof wide - 1));
    pollfd p{pty.slave, POLLIN, 0};
    poll(&p, 1, 2000);
    console.on_clock_read(++now);
    EXPECT_EQ(drain(pty.master), "\033[0;40m\033[H\033[2J\033[97m#\033[?25l")
        << "a full repaint, with nothing else changed";
  }
  emu::test::set_clock(nullptr);
}

TEST(Terminal, WithoutATerminalNoControlSequenceAndTheLastScreenAsTextAtTheEnd) {
  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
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
    EXPECT_TRUE(console.input_may_come()) << "the pipe is still open";
    close(in[1]);
    console.on_clock_read(console.now_ms() + 1);
    EXPECT_FALSE(console.input_may_come()) << "the pipe has ended";
    EXPECT_EQ(emu::terminal::finish(), 0);
    EXPECT_EQ(drain(out[0]), "\n\n\n        Legende:\n\n  ▓¤\n");
  }
  close(in[0]);
  close(out[0]);
  close(out[1]);
}

}  // namespace
