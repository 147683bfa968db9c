/*
 * Writes a whole byte string to a file descriptor, going on after partial writes and interrupting
 * signals. write_all waits as long as the reader needs, while write_within gives up once its time
 * has passed. Both return true only when every byte was written.
 */
#include "fd_output.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace emu {
namespace {

// The monotonic clock, so that a change of the system time cannot stretch or shorten a deadline.
long long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

bool write_all(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(fd, data, left);
    if (n > 0) {
      data += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      // Waits without limit; an interrupted poll simply leads to another write.
      if (poll(&p, 1, -1) < 0 && errno != EINTR) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool write_within(int fd, std::string_view bytes, int patience_ms) {
  if (bytes.empty()) return true;
  const int saved_errno = errno;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  // Without O_NONBLOCK a full terminal or pipe would hold write itself past the deadline. The flag
  // belongs to the open file, which other descriptors may share, so it is put back afterwards.
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const long long deadline = now_ms() + patience_ms;
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(fd, data, left);
    if (n > 0) {
      data += n;
      left -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const long long wait = deadline - now_ms();
      if (wait <= 0) break;
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(wait));
      continue;
    }
    break;
  }
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
  errno = saved_errno;
  return left == 0;
}

}  // namespace emu
