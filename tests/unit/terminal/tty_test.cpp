/*
 * Checks two things asked of a terminal: whether its type takes control sequences, and which mode
 * is its own. raw_mode() turns a shell's mode into a game's, and own_mode() must lead from that
 * back to the shell's, while a mode that is just partly raw comes back unchanged. The modes are
 * built in memory, so no terminal is opened.
 */
#include "terminal/tty.h"

#include <gtest/gtest.h>

namespace {

struct TerminalType {
  const char* term;
  bool addresses_cursor;
};

TEST(Tty, OnlyADumbTerminalCannotTakeControlSequences) {
  const TerminalType cases[] = {
      {nullptr, true}, {"xterm-256color", true}, {"linux", true}, {"dumb", false}, {"dumber", true},
  };
  for (const TerminalType& c : cases)
    EXPECT_EQ(emu::terminal::addresses_cursor(c.term), c.addresses_cursor)
        << (c.term ? c.term : "(none)");
}

termios shell_mode() {
  termios mode{};
  mode.c_lflag = ECHO | ECHOE | ECHOK | ICANON | IEXTEN | ISIG;
  mode.c_iflag = ICRNL | IXON | IUTF8;
  mode.c_oflag = OPOST | ONLCR;
  mode.c_cc[VMIN] = 1;
  return mode;
}

// Compares the four flag words and leaves out c_cc, so a difference in VMIN or another control
// character does not fail a test.
bool same(const termios& a, const termios& b) {
  return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag;
}

// What a game finds: the shell's own mode, or one a game left raw, with
// its own signal keys or without.
TEST(Tty, TheTerminalsOwnModeBehindARawOneIsTheOneBeforeAnyGame) {
  const termios shell = shell_mode();
  struct Found {
    const char* name;
    termios mode;
  };
  const Found cases[] = {
      {"the shell's", shell},
      {"a game's raw", emu::terminal::raw_mode(shell, false)},
      {"a game's raw with its own signal keys", emu::terminal::raw_mode(shell, true)},
      {"raw twice", emu::terminal::raw_mode(emu::terminal::raw_mode(shell, false), false)},
  };
  for (const Found& c : cases) {
    EXPECT_TRUE(same(emu::terminal::own_mode(c.mode), shell)) << c.name;
    // A game started after another left the terminal raw must end up in the same mode as one
    // started from the shell, for both settings of the signal keys.
    for (const bool own_signals : {false, true})
      EXPECT_TRUE(same(emu::terminal::raw_mode(emu::terminal::own_mode(c.mode), own_signals),
                       emu::terminal::raw_mode(shell, own_signals)))
          << c.name << ": the game's raw mode is the one it makes of the shell's";
  }
}

// Echo alone off (a password being read), or line editing alone off: not
// raw, and the terminal's own.
TEST(Tty, AModeThatStillEchoesOrEditsLinesIsTheTerminalsOwn) {
  termios no_echo = shell_mode();
  no_echo.c_lflag &= static_cast<tcflag_t>(~ECHO);
  termios no_lines = shell_mode();
  no_lines.c_lflag &= static_cast<tcflag_t>(~ICANON);
  no_lines.c_iflag &= static_cast<tcflag_t>(~IXON);
  EXPECT_TRUE(same(emu::terminal::own_mode(no_echo), no_echo));
  EXPECT_TRUE(same(emu::terminal::own_mode(no_lines), no_lines));
}

}  // namespace
