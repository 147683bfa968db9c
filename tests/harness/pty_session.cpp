/*
 * Drives the program from the caller's own thread: its output is read only inside a wait.
 * wait_until, run_for and wait_exit repeat pump, which feeds output to the transcript and the
 * screen, sends queued input and looks for the program's end. Setting exit_ marks that end for the
 * whole session; whoever sets it also clears the input queue and drains the last output.
 */
#include "harness/pty_session.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// How often the program's end is checked while it writes nothing.
constexpr PtySession::Duration kExitCheckInterval = 20ms;
// Output written just before the end can still be on its way through the
// terminal; it counts as all read after this long without a byte.
constexpr PtySession::Duration kQuietAfterExit = 100ms;
constexpr PtySession::Duration kLongestDrain = 2s;

int poll_timeout_ms(PtySession::Duration d) {
  // Rounds up, so that 300 microseconds left become 1 ms rather than a zero wait that would spin.
  // A negative wait becomes 0, because poll takes a negative timeout as no limit.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  return static_cast<int>(std::max<decltype(ms)>(0, ms));
}

Command make_command(const std::string& program, std::vector<std::string> args,
                     std::vector<std::string> extra_env) {
  std::vector<std::string> env;
  // A TERM of the test's own replaces the default one.
  const bool own_type = std::any_of(extra_env.begin(), extra_env.end(),
                                    [](const std::string& e) { return e.rfind("TERM=", 0) == 0; });
  if (!own_type) env.push_back("TERM=xterm-256color");
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  return Command{program, std::move(args), std::move(env)};
}

}  // namespace

PtySession::PtySession(const std::string& program, int cols, int rows,
                       std::vector<std::string> args, std::vector<std::string> extra_env)
    : process_(make_command(program, std::move(args), std::move(extra_env)), cols, rows),
      screen_(cols, rows) {}

void PtySession::type(std::string_view bytes) {
  if (!running()) return;
  to_program_.append(bytes);
  flush_input();
}

void PtySession::read_output() {
  std::string chunk;
  process_.read_available(chunk);
  if (chunk.empty()) return;
  const auto read_at = Clock::now();
  transcript_ += chunk;
  screen_.feed(chunk);
  const std::string replies = screen_.take_replies();
  // The replies are taken from the screen even when they are not to be sent.
  if (answer_queries_) to_program_ += replies;
  if (on_output_) on_output_(chunk, read_at);
}

void PtySession::flush_input() {
  if (to_program_.empty()) return;
  // What the terminal does not take now stays at the front of the queue, in order, for the next
  // pump.
  to_program_.erase(0, process_.write_some(to_program_));
}

void PtySession::pump(Duration max_wait) {
  if (!running()) return;
  pollfd fd{process_.master(), POLLIN, 0};
  // Asked for only with input queued: a terminal ready for writing would otherwise end each poll
  // at once.
  if (!to_program_.empty()) fd.events |= POLLOUT;
  // The wait is capped because this side holds the slave end open, so the program's end alone does
  // not wake poll.
  const int ready = poll(&fd, 1, poll_timeout_ms(std::min(max_wait, kExitCheckInterval)));
  if (ready > 0) {
    if (fd.revents & POLLIN) read_output();
    flush_input();
  }
  if (auto status = process_.poll_exit()) {
    exit_ = status;
    to_program_.clear();
    drain_after_exit();
  }
}

void PtySession::drain_after_exit() {
  // Bounds the drain even if a process the program left behind keeps writing.
  const auto latest = Clock::now() + kLongestDrain;
  pollfd fd{process_.master(), POLLIN, 0};
  while (Clock::now() < latest && poll(&fd, 1, poll_timeout_ms(kQuietAfterExit)) > 0) {
    if (!(fd.revents & POLLIN)) break;
    const std::size_t before = transcript_.size();
    read_output();
    // Ready but without a byte read: going on could spin until the limit.
    if (transcript_.size() == before) break;
  }
  // Replies to queries in that last output have nobody left to read them.
  screen_.take_replies();
}

void PtySession::give_up() {
  process_.kill();
  // Set by hand, since poll_exit reports nothing once kill has reaped the program.
  exit_ = ExitStatus::timed_out();
  to_program_.clear();
  // What it wrote before it was killed explains the failure.
  drain_after_exit();
}

bool PtySession::wait_until(const std::function<bool()>& condition, Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (!running()) return false;
    const auto now = Clock::now();
    if (now >= deadline) {
      give_up();
      // Asked again, as the drain may have brought the awaited output.
      return condition();
    }
    pump(deadline - now);
  }
}

void PtySession::run_for(Duration duration) {
  const auto end = Clock::now() + duration;
  for (auto now = Clock::now(); now < end && running(); now = Clock::now()) pump(end - now);
}

ExitStatus PtySession::wait_exit(Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  for (auto now = Clock::now(); running(); now = Clock::now()) {
    if (now >= deadline) {
      give_up();
      break;
    }
    pump(deadline - now);
  }
  return *exit_;
}

ExitStatus PtySession::wait_exit_unread(Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (running()) {
    if (auto status = process_.poll_exit()) {
      exit_ = status;
      to_program_.clear();
      drain_after_exit();
      break;
    }
    if (Clock::now() >= deadline) {
      give_up();
      break;
    }
    // A quarter of 20 ms: the end is looked for about every 5 ms.
    std::this_thread::sleep_for(kExitCheckInterval / 4);
  }
  return *exit_;
}

void PtySession::send_signal(int signal) { process_.send_signal(signal); }

void PtySession::resize(int cols, int rows) {
  screen_.resize(cols, rows);
  process_.resize(cols, rows);
}

}  // namespace e2e
