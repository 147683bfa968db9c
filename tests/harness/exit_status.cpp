/*
 * The wait macros are asked in turn, because each value macro is meaningful only after its own
 * test has succeeded; printing gives a phrase fit for a test's failure message.
 */
#include "harness/exit_status.h"

#include <sys/wait.h>

#include <cstring>

namespace e2e {

ExitStatus ExitStatus::from_wait_status(int status) {
  if (WIFEXITED(status)) return exited(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return signalled(WTERMSIG(status));
  if (WIFSTOPPED(status)) return stopped(WSTOPSIG(status));
  // A word matching none of these, such as a continued child's, falls back to the time-out kind.
  return timed_out();
}

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  switch (status.kind) {
    case ExitStatus::Kind::kExited:
      return out << "exit code " << status.code;
    case ExitStatus::Kind::kSignalled:
      return out << "signal " << status.signal << " (" << strsignal(status.signal) << ")";
    case ExitStatus::Kind::kStopped:
      return out << "stopped by signal " << status.signal << " (" << strsignal(status.signal)
                 << ")";
    case ExitStatus::Kind::kTimedOut:
      break;
  }
  return out << "still running at the deadline (killed)";
}

}  // namespace e2e
