// A program started in a pseudo-terminal of its own: a new session with the
// terminal as its controlling terminal, stdin, stdout and stderr on it, and
// only the environment it is given (and the sanitizers' options of the test
// run, where it gives none of its own). This side holds the master end and keeps
// the slave end open too, so the terminal's settings can still be read after
// the program has ended and no output is lost to a hang-up.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/exit_status.h"
#include "harness/terminal_modes.h"

namespace e2e {

struct Command {
  std::string program;            // a path; no search along PATH
  std::vector<std::string> args;  // after the program name
  std::vector<std::string> env;   // "NAME=value", the whole environment
};

class PtyProcess {
 public:
  // Throws std::runtime_error when the terminal cannot be made or the program
  // cannot be started.
  PtyProcess(const Command& command, int cols, int rows);
  ~PtyProcess();  // kills the program if it still runs

  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  pid_t pid() const { return pid_; }
  int master() const { return master_; }

  // Appends what the program has written so far, without waiting; returns
  // the number of bytes read.
  std::size_t read_available(std::string& out);
  // Writes as much as the terminal takes now; returns the bytes written.
  std::size_t write_some(std::string_view bytes);

  // The exit status once the program has ended, reaping it; nothing while it runs.
  std::optional<ExitStatus> poll_exit();
  // Ends the program (and anything it started in its process group) at once.
  void kill();
  bool reaped() const { return reaped_; }

  void send_signal(int signal);
  // The terminal's new size; the program gets SIGWINCH from the terminal.
  void resize(int cols, int rows);
  // Closes the master end, as a terminal emulator that quits does: the
  // terminal hangs up. Nothing can be read or written after it.
  void hang_up();
  // Sets the terminal's settings, as a shell does when its job stops.
  void set_modes(const TerminalModes& modes);
  // The process group in the terminal's foreground; -1 when unknown.
  pid_t foreground_group() const;

  const TerminalModes& modes_before() const { return modes_before_; }
  TerminalModes modes_now() const { return TerminalModes::of(slave_); }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  TerminalModes modes_before_;
};

}  // namespace e2e
