#include "harness/pty_process.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#ifdef __APPLE__
#include <util.h>
#else
#include <pty.h>
#endif
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "harness/child_process.h"

namespace e2e {

namespace {

[[noreturn]] void fail(const std::string& what, int error) {
  throw std::runtime_error(what + ": " + std::strerror(error));
}

// The environment a program is started with: the command's, and what the
// test run sets for the sanitizers where the command sets nothing of its
// own, so that a sanitized program stops at its first finding as the tests
// do.
std::vector<std::string> environment_of(const Command& command) {
  std::vector<std::string> env = command.env;
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const std::string prefix = std::string(name) + "=";
    const char* value = std::getenv(name);
    const bool own = std::any_of(env.begin(), env.end(),
                                 [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    if (value && !own) env.push_back(prefix + value);
  }
  return env;
}

void set_fd_flag(int fd, int get, int set, int flag) {
  const int flags = fcntl(fd, get);
  if (flags < 0 || fcntl(fd, set, flags | flag) < 0) fail("fcntl", errno);
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void become_program(int slave, int master, int error_pipe, char* const argv[],
                                 char* const envp[]) {
#ifdef __linux__
  // Follow the test process if it dies, so no program outlives the suite.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif

  // Dispositions set to ignore survive exec; start the program as a shell would.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) < 0 || dup2(slave, 0) < 0 || dup2(slave, 1) < 0 ||
      dup2(slave, 2) < 0) {
    const int error = errno;
    (void)!write(error_pipe, &error, sizeof error);
    _exit(127);
  }
  close(slave);
  close(master);
  execve(argv[0], argv, envp);
  const int error = errno;
  (void)!write(error_pipe, &error, sizeof error);
  _exit(127);
}

}  // namespace

PtyProcess::PtyProcess(const Command& command, int cols, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) fail("openpty", errno);
  set_fd_flag(master_, F_GETFD, F_SETFD, FD_CLOEXEC);
  set_fd_flag(slave_, F_GETFD, F_SETFD, FD_CLOEXEC);
  set_fd_flag(master_, F_GETFL, F_SETFL, O_NONBLOCK);
  modes_before_ = TerminalModes::of(slave_);

  // The child reports a failed start through this pipe; exec closes it.
  int error_pipe[2];
  if (pipe(error_pipe) != 0) fail("pipe", errno);
  set_fd_flag(error_pipe[0], F_GETFD, F_SETFD, FD_CLOEXEC);
  set_fd_flag(error_pipe[1], F_GETFD, F_SETFD, FD_CLOEXEC);

  std::vector<std::string> argv_strings{command.program};
  argv_strings.insert(argv_strings.end(), command.args.begin(), command.args.end());
  const std::vector<char*> argv = c_strings(argv_strings);
  const std::vector<std::string> env = environment_of(command);
  const std::vector<char*> envp = c_strings(env);

  pid_ = fork();
  if (pid_ < 0) {
    const int error = errno;
    close(error_pipe[0]);
    close(error_pipe[1]);
    close(master_);
    close(slave_);
    fail("fork", error);
  }
  if (pid_ == 0) become_program(slave_, master_, error_pipe[1], argv.data(), envp.data());

  close(error_pipe[1]);
  int child_error = 0;
  ssize_t n;
  do {
    n = read(error_pipe[0], &child_error, sizeof child_error);
  } while (n < 0 && errno == EINTR);
  close(error_pipe[0]);
  if (n > 0) {
    waitpid(pid_, nullptr, 0);
    reaped_ = true;
    close(master_);
    close(slave_);
    fail("cannot start " + command.program, child_error);
  }
}

PtyProcess::~PtyProcess() {
  if (!reaped_) kill();
  close(master_);
  close(slave_);
}

std::size_t PtyProcess::read_available(std::string& out) {
  std::size_t total = 0;
  if (master_ < 0) return 0;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      total += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return total;  // nothing more now (EAGAIN), or the terminal is gone (EIO)
  }
}

std::size_t PtyProcess::write_some(std::string_view bytes) {
  std::size_t written = 0;
  if (master_ < 0) return 0;
  while (written < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // the terminal's input queue is full for now
  }
  return written;
}

std::optional<ExitStatus> PtyProcess::poll_exit() {
  if (reaped_) return std::nullopt;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r != pid_) return std::nullopt;
  reaped_ = true;
  return ExitStatus::from_wait_status(status);
}

void PtyProcess::kill() {
  if (reaped_) return;
  // Until it is reaped the program's process group id cannot be reused, so
  // this reaches only the program and what it started.
  ::killpg(pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

void PtyProcess::send_signal(int signal) {
  if (!reaped_) ::kill(pid_, signal);
}

void PtyProcess::resize(int cols, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ", errno);
}

void PtyProcess::hang_up() {
  if (master_ < 0) return;
  close(master_);
  master_ = -1;
}

void PtyProcess::set_modes(const TerminalModes& modes) {
  if (tcsetattr(slave_, TCSANOW, &modes.value) != 0) fail("tcsetattr", errno);
}

pid_t PtyProcess::foreground_group() const { return master_ < 0 ? -1 : tcgetpgrp(master_); }

}  // namespace e2e
