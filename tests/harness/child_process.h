// A child process that never outlives the test that started it: a program,
// or a function of the test run in a fork, waited for with a deadline and
// killed at it. On Linux the child is killed as well when the test process
// dies; the destructor kills one that was never reaped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/exit_status.h"

namespace e2e {

// What a started program gets. Each descriptor -1 stands for /dev/null; no
// other descriptor of this process reaches the program.
struct ChildSetup {
  int in = -1;
  int out = -1;
  int err = -1;
  int fd3 = -1;                                 // becomes its descriptor 3 when given
  bool own_group = false;                       // a process group of its own, ended as a whole
  bool hangup_ignored = false;                  // SIGHUP ignored, as nohup starts it
  std::optional<std::vector<std::string>> env;  // "NAME=value", the whole; else ours
};

// The strings as exec takes them: pointers into `strings`, and a null.
std::vector<char*> c_strings(const std::vector<std::string>& strings);

class ChildProcess {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // Starts `argv`: a path, or a name searched along PATH, and its arguments.
  // A program that cannot be started ends with status 127.
  ChildProcess(const std::vector<std::string>& argv, const ChildSetup& setup);
  // Runs `body` in a fork of this process, which exits with what it
  // returns. Nothing is set up for it but a process group with `own_group`.
  ChildProcess(const std::function<int()>& body, bool own_group);
  ~ChildProcess();

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Waits until the child ends, or, with `or_stops`, until it stops; at the
  // deadline it is killed and the status says it timed out.
  ExitStatus wait(Duration timeout, bool or_stops = false);
  // Reads `fd` to its end into `out` (the child closing its side), then
  // waits for the child: all within `timeout`.
  ExitStatus wait_reading(int fd, std::string& out, Duration timeout);
  // Asks the child to end (SIGTERM), and after `patience` forces it.
  void stop(Duration patience);
  // Ends the child at once.
  void kill();

 private:
  void signal(int sig) const;

  pid_t pid_ = -1;
  bool own_group_ = false;
  bool reaped_ = false;
};

}  // namespace e2e
