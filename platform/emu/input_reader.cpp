#include "input_reader.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace emu {
namespace {

// Ask for the kitty keyboard flags, then for the primary device attributes.
// Every terminal answers the second; one that answers it without the first
// has no kitty protocol. Nothing waits for either answer.
constexpr std::string_view kQueries = "\x1b[?u\x1b[c";
// Pops the flags pushed when the terminal offered the protocol.
constexpr std::string_view kPopFlags = "\x1b[<u";

// One pump reads at most this much, so that a file on standard input is
// worked off a piece at a time; what is left stays in the file for later.
constexpr std::size_t kChunk = 1024;
constexpr int kMaxChunks = 16;

enum class Read { Nothing, Bytes, Ended };

Read read_ready(int fd, char* buffer, std::size_t& n) {
  pollfd p{fd, POLLIN, 0};
  const int ready = poll(&p, 1, 0);
  if (ready < 0) return errno == EINTR || errno == EAGAIN ? Read::Nothing : Read::Ended;
  if (ready == 0) return Read::Nothing;
  if (p.revents & POLLNVAL) return Read::Ended;
  const ssize_t got = read(fd, buffer, kChunk);
  if (got > 0) {
    n = static_cast<std::size_t>(got);
    return Read::Bytes;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return Read::Nothing;
  return Read::Ended;  // end of file, or a terminal that went away (EIO)
}

}  // namespace

InputReader::InputReader(int fd, bool is_terminal)
    : fd_(fd), is_terminal_(is_terminal), decoder_(is_terminal) {}

std::string InputReader::start_sequence() const {
  return is_terminal_ ? std::string(kQueries) : std::string();
}

bool InputReader::pump(std::deque<INPUT_RECORD>& queue, std::int32_t now_ms, std::string& reply) {
  if (ended_) return false;
  decoder_.advance(now_ms, queue);
  char buffer[kChunk];
  for (int i = 0; i < kMaxChunks; ++i) {
    std::size_t n = 0;
    const Read r = read_ready(fd_, buffer, n);
    if (r == Read::Nothing) break;
    if (r == Read::Ended) {
      decoder_.finish(queue);
      ended_ = true;
      break;
    }
    decoder_.feed(std::string_view(buffer, n), now_ms, queue);
  }
  reply += decoder_.take_reply();
  pushed_.store(decoder_.pushed());
  // As the terminal driver would for these keys, to the whole foreground
  // process group.
  if (const int sig = decoder_.take_signal()) kill(0, sig);
  return !ended_;
}

std::string_view InputReader::restore_sequence() const {
  return pushed_.load() ? kPopFlags : std::string_view();
}

std::string_view InputReader::resume_sequence() const {
  return pushed_.load() ? kPushKeyboardFlags : std::string_view();
}

}  // namespace emu
