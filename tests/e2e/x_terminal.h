// A real terminal program on a virtual X server of its own, running a given
// program, with keys typed through the X server as a keyboard types them:
// presses, releases, and the server's own repeat for a key held down.
//
// The program runs under a small shell wrapper that records the terminal's
// size and settings before it, and once the program has ended its exit
// status and the settings again; then it puts the terminal device in raw
// mode and copies every byte the terminal sends from then on into a file:
// what a key typed after the game looks like shows which keyboard mode the
// terminal was left in.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/window_image.h"
#include "harness/child_process.h"

namespace e2e {

enum class TerminalKind {
  kKitty,
  kXterm,
  kXtermCjk,  // xterm -cjk_width: the ambiguous-width characters two columns wide
  kUrxvt,
  kSt,
  kAlacritty,
  kXfce,      // xfce4-terminal, on VTE
  kXfceWide,  // the same, its ambiguous-width characters set wide
  kMlterm,
  kMltermCjk,  // mlterm in a Japanese locale, which draws them wide
  kZutty,
  kFoot,    // on weston's X11 backend, the one Wayland terminal
  kTmux,    // tmux inside xterm
  kScreen,  // GNU screen inside xterm
  kKonsole,
};

// How the terminal's screen is read back.
enum class ReadBack {
  kText,      // its text with colours (kitty's remote control, tmux's capture-pane)
  kHardcopy,  // its text alone (screen's hardcopy); the colours from the window's pixels
  kPixels,    // the window's pixels alone
};

struct TerminalTraits {
  const char* name;
  std::vector<std::string> programs;  // what it needs, searched along PATH
  bool kitty_protocol;                // reports releases and modifier keys alone
  ReadBack read_back;
};

const TerminalTraits& traits(TerminalKind kind);
inline const char* name_of(TerminalKind kind) { return traits(kind).name; }
// For the tests' listing and their failures, which would show a byte dump.
inline void PrintTo(TerminalKind kind, std::ostream* os) { *os << name_of(kind); }

class XTerminal {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // The programs a terminal of this kind needs that are not installed
  // (searched along PATH), and the locales it needs that cannot be made;
  // empty when all are there.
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
  // A whole sequence of xdotool's commands in one run ("key", "--delay",
  // "100", "a", "b", "keydown", "Up", "sleep", "1", "keyup", "Up").
  void xdotool(const std::vector<std::string>& args) const;

  // The terminal's screen as it shows it, one line a row: with its colours
  // as SGR sequences (kitty's text dump, tmux's capture of its pane), or
  // the text alone (screen's hardcopy).
  std::string screen_dump() const;
  // The terminal's window as it shows on the X server.
  WindowImage window_image() const;

  // The terminal's size and settings (`stty size`, `stty -g`) before the
  // program started, and its settings once it had ended.
  std::string size_before() const;
  std::string settings_before() const;
  std::string settings_after() const;

  // The program's exit status once it has ended.
  std::optional<int> exit_code() const;
  std::optional<int> wait_exit(Duration timeout) const;
  // What the terminal sent after the program had ended, as far as yet.
  std::string typed_after() const;

 private:
  void stop_all();

  TerminalKind kind_;
  std::string dir_;
  std::string display_;
  std::optional<ChildProcess> server_;
  std::optional<ChildProcess> compositor_;  // weston, for the Wayland terminal
  std::optional<ChildProcess> terminal_;
  std::string window_;
};

}  // namespace e2e
