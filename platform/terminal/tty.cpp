/*
 * Wraps the system calls on a terminal descriptor and works out its input modes. Entering raw mode
 * reads the mode in force, derives the one to give back, and builds the raw one from that. Nothing
 * is kept here: the caller holds the saved mode and passes it to set_mode to restore it.
 */
#include "tty.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace emu::terminal {

bool is_terminal(int fd) { return isatty(fd) == 1; }

bool addresses_cursor(const char* type) {
  return type == nullptr || std::strcmp(type, "dumb") != 0;
}

bool in_foreground(int fd) {
  // Fails with -1 where fd is not the controlling terminal, which counts as foreground.
  const pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

bool is_controlling(int fd) {
  const pid_t session = tcgetsid(fd);
  return session >= 0 && session == getsid(0);
}

bool window_size(int fd, int& cols, int& rows) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  cols = size.ws_col;
  rows = size.ws_row;
  return true;
}

termios raw_mode(const termios& found, bool own_signals) {
  termios raw = found;
  raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | IEXTEN));
  if (own_signals) raw.c_lflag &= static_cast<tcflag_t>(~ISIG);
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
  // A read waits without limit for the first byte, then returns with what is there.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

termios own_mode(const termios& found) {
  if (found.c_lflag & (ECHO | ICANON)) return found;
  termios own = found;
  own.c_lflag |= ECHO | ICANON | IEXTEN | ISIG;
  own.c_iflag |= IXON | ICRNL;
  return own;
}

bool enter_raw_mode(int fd, termios& saved, bool own_signals) {
  termios found{};
  if (tcgetattr(fd, &found) != 0) return false;
  // Written before the mode is set, so it may be filled even when the result is false.
  saved = own_mode(found);
  return set_mode(fd, raw_mode(saved, own_signals));
}

bool set_mode(int fd, const termios& mode) { return tcsetattr(fd, TCSANOW, &mode) == 0; }

bool same_terminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev && isatty(a) == 1;
}

}  // namespace emu::terminal
