/*
 * Snapshots a terminal's termios settings and lists what differs between two snapshots, one line
 * per difference. The header's equality operators test that list for being empty. A field left out
 * of the comparison would therefore count as equal.
 */
#include "harness/terminal_modes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace e2e {

namespace {

void compare_flags(const char* name, tcflag_t before, tcflag_t after, std::string& out) {
  if (before == after) return;
  char line[96];
  std::snprintf(line, sizeof line, "%s: 0x%lx -> 0x%lx\n", name, static_cast<unsigned long>(before),
                static_cast<unsigned long>(after));
  out += line;
}

}  // namespace

TerminalModes TerminalModes::of(int fd) {
  TerminalModes modes;
  // Fails with ENOTTY when fd is open on something other than a terminal.
  if (tcgetattr(fd, &modes.value) != 0) {
    throw std::runtime_error(std::string("tcgetattr: ") + std::strerror(errno));
  }
  return modes;
}

std::string describe_difference(const TerminalModes& before, const TerminalModes& after) {
  const termios& a = before.value;
  const termios& b = after.value;
  std::string out;
  compare_flags("c_iflag", a.c_iflag, b.c_iflag, out);
  compare_flags("c_oflag", a.c_oflag, b.c_oflag, out);
  compare_flags("c_cflag", a.c_cflag, b.c_cflag, out);
  compare_flags("c_lflag", a.c_lflag, b.c_lflag, out);
  for (int i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] == b.c_cc[i]) continue;
    char line[64];
    std::snprintf(line, sizeof line, "c_cc[%d]: %u -> %u\n", i, a.c_cc[i], b.c_cc[i]);
    out += line;
  }
  // The speeds go through their accessors because where termios keeps them varies between
  // platforms.
  if (cfgetispeed(&a) != cfgetispeed(&b) || cfgetospeed(&a) != cfgetospeed(&b)) {
    out += "line speed changed\n";
  }
  return out;
}

}  // namespace e2e
