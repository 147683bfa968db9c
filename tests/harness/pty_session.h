// A program running in a pseudo-terminal, watched through a terminal
// emulator: start it, type keys, wait for the screen to show something, wait
// for it to end. Every wait has a deadline, and a deadline that passes ends
// the program, so a hung program never hangs the suite.
//
//   PtySession s(binary, 80, 32);
//   ASSERT_TRUE(s.wait_until([&] { return s.screen().row(4).find("Legende:") != npos; }))
//       << s.screen().dump();
//   s.type(keys::kEscape);
//   EXPECT_TRUE(s.wait_exit().exited_with(0));
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/exit_status.h"
#include "harness/keys.h"
#include "harness/pty_process.h"
#include "harness/terminal_modes.h"
#include "harness/terminal_screen.h"

namespace e2e {

using namespace std::chrono_literals;

class PtySession {
 public:
  using Duration = std::chrono::steady_clock::duration;
  static constexpr Duration kDefaultTimeout = 10s;

  // Starts `program` with `args` in a cols × rows terminal. Its environment
  // holds TERM=xterm-256color (unless `extra_env` sets a TERM of its own) and
  // `extra_env` ("NAME=value"), nothing else.
  PtySession(const std::string& program, int cols, int rows, std::vector<std::string> args = {},
             std::vector<std::string> extra_env = {});

  const TerminalScreen& screen() const { return screen_; }
  // The terminal draws these characters two columns wide (see
  // TerminalScreen::draw_wide); given before the program's first output is
  // read, it holds from its start.
  void draw_wide(std::u32string characters) { screen_.draw_wide(std::move(characters)); }

  // Told of each piece of output the moment it is read, with the time it
  // was read, once the screen has taken it in.
  using OutputCallback =
      std::function<void(std::string_view chunk, std::chrono::steady_clock::time_point read_at)>;
  void on_output(OutputCallback callback) { on_output_ = std::move(callback); }

  // Sends bytes as typed on the keyboard (see keys.h). Ignored once the
  // program has ended: the terminal would only echo them.
  void type(std::string_view bytes);

  // Whether the terminal answers the program's queries itself (device
  // attributes, cursor position), as one does at once; on from the start.
  // Off, it answers nothing: a test that types a late answer of its own is
  // then the only one to answer, as a real terminal answers once.
  void answer_queries(bool answer) { answer_queries_ = answer; }

  // Reads the program's output until `condition` holds (true), or until the
  // deadline passes (false; the program is killed) or the program has ended
  // with the condition still false (false).
  bool wait_until(const std::function<bool()>& condition, Duration timeout = kDefaultTimeout);
  // Reads the program's output for a while, whatever it shows; returns
  // early only when the program ends.
  void run_for(Duration duration);
  // Waits for the program to end and reads all it wrote. At the deadline the
  // program is killed and the result says it timed out. Once ended, every
  // later call gives the same status.
  ExitStatus wait_exit(Duration timeout = kDefaultTimeout);
  // The same, without reading the program's output meanwhile, as for a
  // terminal that stopped reading; once the program has ended, the terminal
  // reads again what is left for it.
  ExitStatus wait_exit_unread(Duration timeout = kDefaultTimeout);
  bool running() const { return !exit_.has_value(); }

  void send_signal(int signal);
  // Resizes the terminal and its emulated screen; the program gets SIGWINCH.
  void resize(int cols, int rows);
  // The terminal emulator quits: the terminal hangs up under the program.
  void hang_up() { process_.hang_up(); }
  // Sets the terminal's settings, as a shell does when its job stops.
  void set_modes(const TerminalModes& modes) { process_.set_modes(modes); }
  pid_t foreground_group() const { return process_.foreground_group(); }
  // Puts bytes on the emulated screen as another program on the same
  // terminal would (a shell's message, a clear), unseen by the program.
  void show(std::string_view bytes) { screen_.feed(bytes); }

  // The terminal's settings before the program started, and now.
  const TerminalModes& modes_before() const { return process_.modes_before(); }
  TerminalModes modes_now() const { return process_.modes_now(); }

  // Every byte the program has written, for failure messages.
  const std::string& transcript() const { return transcript_; }
  pid_t pid() const { return process_.pid(); }

 private:
  // Moves bytes both ways for up to `max_wait`, returning early once
  // something was read; notices the program's end.
  void pump(Duration max_wait);
  void read_output();
  void flush_input();
  void drain_after_exit();
  // A deadline has passed: ends the program.
  void give_up();

  PtyProcess process_;
  TerminalScreen screen_;
  std::string to_program_;
  std::string transcript_;
  std::optional<ExitStatus> exit_;
  OutputCallback on_output_;
  bool answer_queries_ = true;
};

// The program's terminal answers as one with the kitty keyboard protocol:
// it offers the protocol to the program's query, then confirms the flags
// the program pushes.
inline void take_up_the_protocol(PtySession& s) {
  using namespace std::chrono_literals;
  s.run_for(100ms);
  s.type("\033[?0u");
  s.run_for(100ms);
  s.type("\033[?11u");
  s.run_for(100ms);
}

}  // namespace e2e
