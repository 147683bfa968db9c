// The harness's child processes against a shell: where their streams go,
// that nothing else of the test reaches them, and that no child outlives
// its deadline.
#include "harness/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace e2e {
namespace {

using namespace std::chrono_literals;

const char* const kShell = "/bin/sh";

TEST(ChildProcess, StreamsGoWhereTheyArePlacedAndNoOtherDescriptorReachesTheProgram) {
  int in[2];
  int out[2];
  int err[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(pipe(out), 0);  // inheritable: the harness must still keep it from the program
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  ChildSetup setup;
  setup.in = in[0];
  setup.out = out[1];
  setup.err = err[1];
  // cat ends only once every write end of its input is closed; the fd
  // listing shows what else the program holds.
  ChildProcess child({kShell, "-c", "cat; ls /proc/self/fd >&2; exit 3"}, setup);
  for (const int fd : {in[0], out[1], err[1]}) close(fd);
  ASSERT_EQ(write(in[1], "typed", 5), 5);
  close(in[1]);
  std::string got;
  const ExitStatus status = child.wait_reading(out[0], got, 10s);
  EXPECT_TRUE(status.exited_with(3)) << status;
  EXPECT_EQ(got, "typed");
  char listing[256] = {};
  const ssize_t n = read(err[0], listing, sizeof listing - 1);
  ASSERT_GT(n, 0);
  // ls's own descriptors, beyond the three, come and go with its libraries;
  // none may be of the test's (the inheritable pipe's numbers above all).
  const std::string fds(listing, static_cast<std::size_t>(n));
  EXPECT_EQ(fds.find(std::to_string(out[0]) + "\n"), std::string::npos) << fds;
  EXPECT_EQ(fds.find(std::to_string(out[1]) + "\n"), std::string::npos) << fds;
  for (const int fd : {out[0], err[0]}) close(fd);
}

TEST(ChildProcess, EndsAreReportedAndNoChildOutlivesItsDeadline) {
  struct Row {
    const char* script;
    ExitStatus expected;
  };
  for (const Row& row : {
           Row{"exit 0", ExitStatus::exited(0)},
           Row{"kill -TERM $$", ExitStatus::signalled(SIGTERM)},
           Row{"sleep 30", ExitStatus::timed_out()},
           Row{"trap '' TERM; sleep 30", ExitStatus::timed_out()},
       }) {
    ChildSetup setup;
    setup.own_group = true;
    ChildProcess child({kShell, "-c", row.script}, setup);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(child.wait(500ms), row.expected) << row.script;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << row.script;
    // Killed with its whole group: the sleep it started goes as well, once
    // whoever inherits it has reaped it.
    bool group_gone = false;
    for (int i = 0; i < 200 && !group_gone; ++i) {
      group_gone = killpg(child.pid(), 0) == -1;
      if (!group_gone) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(group_gone) << row.script;
  }
  ChildProcess missing({"/nonexistent/program"}, ChildSetup{});
  EXPECT_EQ(missing.wait(10s), ExitStatus::exited(127));
}

TEST(ChildProcess, AStopIsSeenWhenAskedForAndAFunctionRunsInTheFork) {
  ChildProcess child([] { return raise(SIGSTOP) == 0 ? 7 : 1; }, true);
  EXPECT_EQ(child.wait(10s, true), ExitStatus::stopped(SIGSTOP));
  kill(child.pid(), SIGCONT);
  EXPECT_EQ(child.wait(10s), ExitStatus::exited(7));
}

}  // namespace
}  // namespace e2e
