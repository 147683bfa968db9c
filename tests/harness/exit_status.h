// How a child process ended: its exit code, the signal that ended it, or
// still running when the wait gave up (in which case the child was killed);
// or, for a wait that asked for it, the signal that stopped it.
#pragma once

#include <ostream>

namespace e2e {

struct ExitStatus {
  enum class Kind { kExited, kSignalled, kTimedOut, kStopped };

  Kind kind = Kind::kTimedOut;
  int code = -1;   // valid when kExited
  int signal = 0;  // valid when kSignalled or kStopped

  static ExitStatus exited(int code) { return {Kind::kExited, code, 0}; }
  static ExitStatus signalled(int signal) { return {Kind::kSignalled, -1, signal}; }
  static ExitStatus timed_out() { return {Kind::kTimedOut, -1, 0}; }
  static ExitStatus stopped(int signal) { return {Kind::kStopped, -1, signal}; }

  // Decodes a status word as waitpid reports it.
  static ExitStatus from_wait_status(int status);

  bool exited_with(int expected) const { return kind == Kind::kExited && code == expected; }
  bool killed_by(int expected) const { return kind == Kind::kSignalled && signal == expected; }
  bool stopped_by(int expected) const { return kind == Kind::kStopped && signal == expected; }

  friend bool operator==(const ExitStatus& a, const ExitStatus& b) {
    return a.kind == b.kind && a.code == b.code && a.signal == b.signal;
  }
  friend bool operator!=(const ExitStatus& a, const ExitStatus& b) { return !(a == b); }
};

std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

}  // namespace e2e
