// Linked into the game alone: before main runs, the console is attached to
// the process's terminal (standard input and output), and given back when
// the process exits normally (a signal that ends it gives it back too; see
// terminal.h).
#include <cstdlib>

#include "terminal.h"

namespace {

int attach_to_terminal() {
  emu::terminal::attach(0, 1);
  std::atexit(emu::terminal::finish);
  return 0;
}

const int attached = attach_to_terminal();

}  // namespace
