/*
 * Starts children by fork and follows them by polling waitpid against a steady-clock deadline. The
 * reaped_ flag ties the methods together: it is set once the child's status has been collected,
 * and from then on the bare pid is not signalled, since the system may give it to another process.
 * Each timed wait that runs out goes through kill(), which also reaps, so a child is waited for
 * successfully at most once. A process group can still be signalled after its leader is gone.
 */
#include "harness/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How often a wait looks whether the child has ended.
constexpr auto kLook = 1ms;

// In the forked child, before anything else.
void in_child(bool own_group) {
  if (own_group) setpgid(0, 0);
#ifdef __linux__
  // The setting survives an ordinary exec, so it covers the started program too.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
}

// `from` as descriptor `to`, open across exec; -1 for /dev/null. Only
// async-signal-safe calls.
bool place(int from, int to) {
  if (from < 0) {
    from = open("/dev/null", O_RDWR);
    if (from < 0) return false;
    // open() returned the wanted number itself because it was free; closing it, as below, would
    // undo the placing.
    if (from == to) return true;
    const bool ok = dup2(from, to) == to;
    close(from);
    return ok;
  }
  // dup2 onto the same number does nothing and would leave close-on-exec set, so the flag is
  // cleared by hand.
  if (from == to) return fcntl(to, F_SETFD, 0) == 0;
  return dup2(from, to) == to;
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void start(char* const* argv, char* const* envp, const ChildSetup& setup) {
  in_child(setup.own_group);
  // Raised above every descriptor it may overwrite, so that no later
  // placing overwrites an earlier one's source.
  int sources[4] = {setup.in, setup.out, setup.err, setup.fd3};
  for (int& fd : sources) {
    if (fd >= 0 && fd < 4) {
      // With in = 1 and out = 0, placing 1 onto 0 first would destroy the source of out; copies
      // numbered 4 or higher cannot be hit.
      fd = fcntl(fd, F_DUPFD, 4);
      if (fd < 0) _exit(127);
    }
  }
  for (int to = 0; to < 3; ++to)
    if (!place(sources[to], to)) _exit(127);
  const bool with_fd3 = setup.fd3 >= 0;
  if (with_fd3 && !place(sources[3], 3)) _exit(127);
  const long most = sysconf(_SC_OPEN_MAX);
  // Closes the raised copies too. A leaked pipe end would keep a reader from ever seeing end of
  // file.
  for (int fd = with_fd3 ? 4 : 3; fd < (most > 0 ? most : 1024); ++fd) close(fd);
  // An ignored signal stays ignored across exec, whereas a handler would be reset.
  if (setup.hangup_ignored) ::signal(SIGHUP, SIG_IGN);
  if (envp)
    execvpe(argv[0], argv, envp);
  else
    execvp(argv[0], argv);
  // Reached only when exec failed; _exit avoids flushing stdio buffers copied from the parent.
  _exit(127);
}

}  // namespace

// The pointers hold only while the strings live and stay unmodified.
std::vector<char*> c_strings(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildSetup& setup)
    : own_group_(setup.own_group) {
  if (argv.empty()) throw std::invalid_argument("no program to start");
  // Both arrays are built before the fork, because allocating memory in the child is not
  // async-signal-safe.
  const std::vector<char*> args = c_strings(argv);
  std::vector<char*> envp;
  if (setup.env) envp = c_strings(*setup.env);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) start(args.data(), setup.env ? envp.data() : nullptr, setup);
  // Parent and child both set the group, so it exists whichever runs first. The result is ignored:
  // the call fails once the child has called exec, but by then the child has done it.
  if (own_group_) setpgid(pid_, pid_);
}

ChildProcess::ChildProcess(const std::function<int()>& body, bool own_group)
    : own_group_(own_group) {
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    in_child(own_group);
    _exit(body());
  }
  if (own_group_) setpgid(pid_, pid_);
}

// The source is left with no pid and marked reaped, so its destructor ends nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      own_group_(other.own_group_),
      reaped_(std::exchange(other.reaped_, true)) {}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) kill();
}

void ChildProcess::signal(int sig) const {
  if (pid_ <= 0) return;
  // The group may outlive its leader: whatever it started is ended too.
  if (own_group_)
    killpg(pid_, sig);
  else if (!reaped_)
    ::kill(pid_, sig);
}

ExitStatus ChildProcess::wait(Duration timeout, bool or_stops) {
  if (reaped_) throw std::logic_error("the child was reaped already");
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG | (or_stops ? WUNTRACED : 0));
    if (r == pid_) {
      // A stopped child is not reaped, so it can be waited for again.
      if (WIFSTOPPED(status)) return ExitStatus::stopped(WSTOPSIG(status));
      reaped_ = true;
      return ExitStatus::from_wait_status(status);
    }
    if (r < 0 && errno != EINTR)
      throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
    // Tested after waitpid, so even a zero or negative timeout takes one look and collects a child
    // that has already ended.
    if (Clock::now() >= deadline) {
      kill();
      return ExitStatus::timed_out();
    }
    std::this_thread::sleep_for(kLook);
  }
}

ExitStatus ChildProcess::wait_reading(int fd, std::string& out, Duration timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Also keeps a negative timeout from poll, which would wait without limit.
    if (left.count() <= 0) {
      kill();
      return ExitStatus::timed_out();
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready <= 0) continue;
    char bytes[4096];
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    // Errors end the reading like end of file; a Linux pseudo-terminal reports EIO when its other
    // side closes.
    if (n <= 0) break;  // the child's side is closed
    out.append(bytes, static_cast<std::size_t>(n));
  }
  return wait(deadline - Clock::now());
}

void ChildProcess::stop(Duration patience) {
  if (pid_ <= 0 || reaped_) {
    // The leader is gone, but members of its group may remain.
    signal(SIGKILL);
    return;
  }
  signal(SIGTERM);
  const Clock::time_point give_up = Clock::now() + patience;
  while (!reaped_ && Clock::now() < give_up) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    // An error such as ECHILD means there is nothing left to collect, so it counts as reaped.
    if (r == pid_ || (r < 0 && errno != EINTR)) reaped_ = true;
    if (!reaped_) std::this_thread::sleep_for(10ms);
  }
  // After a timely end this reaches only the group's leftovers; otherwise it forces the child and
  // reaps it.
  kill();
}

void ChildProcess::kill() {
  signal(SIGKILL);
  if (pid_ <= 0 || reaped_) return;
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

}  // namespace e2e
