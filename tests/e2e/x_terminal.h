// A real terminal program on a virtual X server of its own, running a given
// program, with keys typed through the X server as a keyboard types them:
// presses, releases, and the server's own repeat for a key held down.
//
// The program runs under a small shell wrapper that, once the program has
// ended, records its exit status, puts the terminal device in raw mode and
// copies every byte the terminal sends from then on into a file: what a key
// typed after the game looks like shows which keyboard mode the terminal was
// left in.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "harness/child_process.h"

namespace e2e {

enum class TerminalKind { kKitty, kXterm };

const char* name_of(TerminalKind kind);

class XTerminal {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // The programs a terminal of this kind needs that are not installed
  // (searched along PATH); empty when all are there.
  static std::vector<std::string> missing_programs(TerminalKind kind);

  // Starts the X server and the terminal of `cols` × `rows` cells running
  // `program` (a path) with `args` in the scratch directory, and gives the terminal's window the
  // keyboard. Throws std::runtime_error when any of them cannot be started.
  XTerminal(TerminalKind kind, const std::string& program, const std::vector<std::string>& args,
            int cols, int rows);
  // Ends the program, the terminal and the X server, and removes the scratch
  // directory.
  ~XTerminal();

  XTerminal(const XTerminal&) = delete;
  XTerminal& operator=(const XTerminal&) = delete;

  TerminalKind kind() const { return kind_; }
  // A directory of this terminal's own, for the program's files.
  const std::string& scratch() const { return dir_; }

  // Keys by their X key names ("a", "Up", "Shift_L", "KP_Add"): a tap, or
  // one half of it.
  void key(const std::string& name);
  void key_down(const std::string& name);
  void key_up(const std::string& name);

  // The terminal's screen as it shows it, with its colours as SGR sequences,
  // one line a row (kitty's text dump, through its remote control).
  std::string screen_dump() const;

  // The program's exit status once it has ended.
  std::optional<int> exit_code() const;
  std::optional<int> wait_exit(Duration timeout) const;
  // What the terminal sent after the program had ended, as far as yet.
  std::string typed_after() const;

 private:
  void xdotool(const std::vector<std::string>& args) const;
  void stop_all();

  TerminalKind kind_;
  std::string dir_;
  std::string display_;
  std::optional<ChildProcess> server_;
  std::optional<ChildProcess> terminal_;
  std::string window_;
};

}  // namespace e2e
