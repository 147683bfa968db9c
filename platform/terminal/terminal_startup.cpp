// Linked into the game alone: at the program's first use of the console the
// console is attached to the process's terminal (standard input and output),
// and given back when the process exits normally (a signal that ends it
// gives it back too; see terminal.h). A program that ends without using the
// console, as the game does when it only answers its command line, leaves
// the terminal as it was. A last screen that could not be written is an
// error: one line on standard error, and a status that says so, both in
// the program's words (see startup_texts.h).
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "emu/console.h"
#include "fd_output.h"
#include "startup_texts.h"
#include "terminal.h"

namespace {

// Why the last screen was not written, from the error finish returned.
const char* failure_reason(int error, const emu::terminal::StartupTexts& texts) {
  if (error == EAGAIN) return texts.unread;
  return std::strerror(error);
}

void finish_at_exit() {
  const int error = emu::terminal::finish();
  if (error == 0) return;
  const emu::terminal::StartupTexts& texts = emu::terminal::kStartupTexts;
  const std::string line = std::string(texts.write_failed) + failure_reason(error, texts) + "\n";
  emu::terminal::write_all(2, line);
  // Still within exit: the status has to be set here.
  _exit(texts.write_failed_status);
}

void attach_to_terminal() {
  emu::terminal::set_too_small_notice(emu::terminal::kStartupTexts.too_small);
  emu::terminal::attach(0, 1);
  std::atexit(finish_at_exit);
}

int attach_at_first_use() {
  emu::Console::instance().connect_on_first_use(attach_to_terminal);
  return 0;
}

const int attach_waiting = attach_at_first_use();

}  // namespace
