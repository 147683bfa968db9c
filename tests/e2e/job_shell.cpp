// Stands in for an interactive shell's job control, for tests of stopping
// and continuing a program: runs the program as the foreground job of the
// terminal (a process group of its own, as a shell starts a job), and
//  - when the job stops, takes the terminal back and says "stopped" on a
//    line of its own, as a shell does;
//  - on SIGUSR1 (the test's `fg`), gives the terminal to the job again and
//    continues it;
//  - on SIGUSR2 (the test's `bg`), continues it and keeps the terminal;
//  - when the job ends, ends the same way: the same exit code, or the same
//    signal.
// Unlike a shell it leaves the terminal's modes alone, so that what a test
// sees of them is the job's doing.
//
//   job_shell PROGRAM [ARGS...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // A shell in the background may still hand the terminal over.
  signal(SIGTTOU, SIG_IGN);
  sigset_t fg;
  sigemptyset(&fg);
  sigaddset(&fg, SIGUSR1);
  sigaddset(&fg, SIGUSR2);
  sigprocmask(SIG_BLOCK, &fg, nullptr);

  const pid_t job = fork();
  if (job < 0) return 127;
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(0, getpid());
    signal(SIGTTOU, SIG_DFL);
    sigprocmask(SIG_UNBLOCK, &fg, nullptr);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  // Both sides set the group, whichever runs first.
  setpgid(job, job);
  tcsetpgrp(0, job);

  for (;;) {
    int status = 0;
    const pid_t changed = waitpid(job, &status, WUNTRACED | WNOHANG);
    if (changed < 0 && errno != EINTR) return 127;
    if (changed == job && WIFSTOPPED(status)) {
      tcsetpgrp(0, getpgrp());
      constexpr char kStopped[] = "stopped\r\n";
      (void)!write(1, kStopped, sizeof kStopped - 1);
    } else if (changed == job && WIFEXITED(status)) {
      return WEXITSTATUS(status);
    } else if (changed == job && WIFSIGNALED(status)) {
      const int sig = WTERMSIG(status);
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      signal(sig, SIG_DFL);
      sigset_t just;
      sigemptyset(&just);
      sigaddset(&just, sig);
      sigprocmask(SIG_UNBLOCK, &just, nullptr);
      raise(sig);
      return 128 + sig;
    }
    const timespec a_while{0, 5 * 1000 * 1000};
    const int sig = sigtimedwait(&fg, nullptr, &a_while);
    if (sig == SIGUSR1) tcsetpgrp(0, job);
    if (sig == SIGUSR1 || sig == SIGUSR2) kill(-job, SIGCONT);
  }
}
