#include "fd_output.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace emu::terminal {
namespace {

long long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Writes until all of `bytes` went out, the descriptor failed, or, with a
// deadline (a reading of now_ms; -1 for none), the descriptor stayed full
// until it passed. Returns how many bytes were left; errno says why.
std::size_t write_until(int fd, std::string_view bytes, long long deadline) {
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
      const long long wait = deadline < 0 ? -1 : deadline - now_ms();
      if (deadline >= 0 && wait <= 0) break;
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, static_cast<int>(wait)) < 0 && errno != EINTR) break;
      continue;
    }
    break;
  }
  return left;
}

}  // namespace

bool write_all(int fd, std::string_view bytes) { return write_until(fd, bytes, -1) == 0; }

bool write_within(int fd, std::string_view bytes, int patience_ms) {
  if (bytes.empty()) return true;
  const int saved_errno = errno;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const std::size_t left = write_until(fd, bytes, now_ms() + patience_ms);
  const int error = errno;
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
  errno = left == 0 ? saved_errno : error;
  return left == 0;
}

}  // namespace emu::terminal
