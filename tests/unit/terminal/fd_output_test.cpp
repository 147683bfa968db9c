/*
 * Real pipes are used to check two ways of writing: write_all goes on until every byte is out, and
 * write_within gives up after a time limit. A reader thread empties the pipe for the first; nobody
 * reads during the second.
 */
#include "terminal/fd_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "support/pty_pair.h"

namespace {

using pty::drain;

TEST(FdOutput, WritesEverythingThroughAFullNonBlockingPipe) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  fcntl(p[1], F_SETFL, O_NONBLOCK);
  std::string bytes(1 << 20, '\0');
  // The pattern repeats every 251 bytes, which is out of step with power-of-two block sizes, so a
  // lost or swapped block shows.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  std::string got;
  // The reader must run before the write starts, since the pipe cannot hold a mebibyte by default
  // and the write could not finish.
  std::thread reader([&] {
    char chunk[8192];
    for (ssize_t n; (n = read(p[0], chunk, sizeof chunk)) > 0;)
      got.append(chunk, static_cast<std::size_t>(n));
  });
  const bool ok = emu::terminal::write_all(p[1], bytes);
  // Closing the write end is what ends the reader's loop, so it must come before the join; only
  // after the join may this thread look at the bytes.
  close(p[1]);
  reader.join();
  close(p[0]);
  EXPECT_TRUE(ok);
  EXPECT_EQ(got, bytes);
}

struct WriteCase {
  const char* name;
  bool full;  // the pipe holds all it can before the write
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteWithin : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteWithin, WritesWhatFitsInTimeAndLeavesTheFlagsAsFound) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  const int flags = fcntl(p[1], F_GETFL);
  std::size_t filled = 0;
  if (GetParam().full) {
    // Non-blocking only while filling, so that the loop ends with an error once the pipe is full.
    // The old flags go back before the call under test.
    fcntl(p[1], F_SETFL, flags | O_NONBLOCK);
    const std::string chunk(4096, 'x');
    for (ssize_t n; (n = write(p[1], chunk.data(), chunk.size())) > 0;)
      filled += static_cast<std::size_t>(n);
    fcntl(p[1], F_SETFL, flags);
  }
  const auto start = std::chrono::steady_clock::now();
  // Filling the pipe leaves EAGAIN behind, so errno is cleared here and saved right after the
  // call, before anything else can change it.
  errno = 0;
  const bool all = emu::terminal::write_within(p[1], "abc", 50);
  const int error = errno;
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(all, !GetParam().full);
  EXPECT_EQ(error, GetParam().full ? EAGAIN : 0) << "errno as found, or why not all went out";
  EXPECT_LT(took, std::chrono::seconds(1)) << "waited on a pipe nobody reads";
  EXPECT_EQ(fcntl(p[1], F_GETFL), flags);
  // The write end is still open, so a blocking read of the emptied pipe would wait for ever.
  fcntl(p[0], F_SETFL, O_NONBLOCK);
  EXPECT_EQ(drain(p[0]).size(), filled + (GetParam().full ? 0 : 3));
  close(p[0]);
  close(p[1]);
}

INSTANTIATE_TEST_SUITE_P(Pipes, WriteWithin,
                         ::testing::Values(WriteCase{"WithRoom", false}, WriteCase{"Full", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
