// A pseudo-terminal for tests of what the emulated console does to a
// terminal: the slave end stands for the program's terminal, the master end
// for the user's terminal emulator.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "harness/terminal_modes.h"

namespace pty {

struct Pair {
  Pair(int cols, int rows) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    resize(cols, rows);
  }
  ~Pair() {
    close(slave);
    close(master);
  }
  Pair(const Pair&) = delete;
  Pair& operator=(const Pair&) = delete;

  // The window's new size; the program learns of it from SIGWINCH.
  void resize(int cols, int rows) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &size);
  }

  int master = -1;
  int slave = -1;
};

// What a terminal that draws every glyph one column wide answers to the
// width probe the console writes when it is attached to a terminal (see
// terminal/width_probe.h): its cursor on the second row, fifth column.
inline void answer_the_width_probe(const Pair& pair) {
  constexpr char kNarrow[] = "\033[2;5R";
  if (write(pair.master, kNarrow, sizeof kNarrow - 1) != sizeof kNarrow - 1) std::abort();
  // The pty hands it over a moment later: there before the next read.
  pollfd p{pair.slave, POLLIN, 0};
  poll(&p, 1, 2000);
}

// Everything that is ready on fd, waiting `quiet_ms` for more each time.
inline std::string drain(int fd, int quiet_ms = 20) {
  std::string got;
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, quiet_ms) > 0 && (p.revents & POLLIN)) {
    char bytes[4096];
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n <= 0) break;
    got.append(bytes, static_cast<std::size_t>(n));
  }
  return got;
}

inline termios mode_of(int fd) {
  termios mode{};
  tcgetattr(fd, &mode);
  return mode;
}

// What changed from `before` to `after`, one line per field that differs
// ("c_lflag: 0x8a3b -> 0x0a30"); empty when nothing did.
inline std::string mode_changes(const termios& before, const termios& after) {
  return e2e::describe_difference(e2e::TerminalModes{before}, e2e::TerminalModes{after});
}

inline bool is_raw(const termios& mode) { return (mode.c_lflag & (ECHO | ICANON)) == 0; }

}  // namespace pty
