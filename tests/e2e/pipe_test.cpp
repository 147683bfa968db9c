// The game without a terminal: keys read from a pipe, output into a pipe,
// as in `printf '\033' | versie4_oef4 > out.txt`. Nothing but text reaches
// the output: the last screen as plain lines at the end. The Escape from
// the pipe waits in the queue until the blinks are over; after the end of
// the input no more keys come.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "e2e/exit_status.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace e2e {
namespace {

struct Outcome {
  ExitStatus status;
  std::string output;
};

// Runs the game with `input` on a pipe that then ends, and its output into
// another pipe, until it ends or the deadline passes (then it is killed).
Outcome run_on_pipes(const std::string& input, std::chrono::seconds timeout) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    dup2(in[0], 0);
    dup2(out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    execl(GAME_BINARY, GAME_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  (void)!write(in[1], input.data(), input.size());
  close(in[1]);

  Outcome run;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  pollfd p{out[0], POLLIN, 0};
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char bytes[4096];
    const ssize_t n = read(out[0], bytes, sizeof bytes);
    if (n <= 0) break;  // the game has ended and closed its output
    run.output.append(bytes, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = std::chrono::steady_clock::now() < deadline ? ExitStatus::from_wait_status(status)
                                                           : ExitStatus::timed_out();
  return run;
}

TEST(Pipes, EscapeFromAPipeEndsTheGameAndTheOutputIsTheClosingScreenAsText) {
  const Outcome run = run_on_pipes("\x1b", std::chrono::seconds(30));
  EXPECT_TRUE(run.status.exited_with(0)) << run.status;
  // Rows 0 to 23 of the closing screen, trailing blanks left out; no
  // control sequence anywhere.
  const std::string score = std::string(14, ' ') + "aantal gesprokkelde bonussen bedraagt 0\n";
  const std::string expected = std::string(20, '\n') + score + score + "\n" + std::string(14, ' ') +
                               "bedankt voor het meespelen\n";
  EXPECT_EQ(run.output, expected);
}

}  // namespace
}  // namespace e2e
