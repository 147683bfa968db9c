// A terminal's line settings (termios), compared field by field so a test
// can say which setting a program failed to give back.
#pragma once

#include <termios.h>

#include <string>

namespace e2e {

struct TerminalModes {
  termios value{};

  // The settings of the terminal open on `fd`; throws when it is not one.
  static TerminalModes of(int fd);
};

// An empty string when the two are the same; otherwise one line per
// differing field, such as "c_lflag: 0x8a3b -> 0x0a30".
std::string describe_difference(const TerminalModes& before, const TerminalModes& after);

inline bool operator==(const TerminalModes& a, const TerminalModes& b) {
  return describe_difference(a, b).empty();
}
inline bool operator!=(const TerminalModes& a, const TerminalModes& b) { return !(a == b); }

}  // namespace e2e
