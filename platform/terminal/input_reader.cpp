#include "input_reader.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "emu/input_limit.h"

namespace emu::terminal {
namespace {

// One pump reads at most this much, so that a file on standard input is
// worked off a piece at a time; what is left stays in the file for later.
constexpr std::size_t kChunk = 1024;
constexpr int kMaxChunks = 16;
// The most events one byte can complete: the release of a held key with
// its three modifiers, and the next key's press with its three.
constexpr std::size_t kMostEventsPerByte = 8;

enum class Read { Nothing, Bytes, Ended };

Read read_ready(int fd, char* buffer, std::size_t size, std::size_t& n) {
  pollfd p{fd, POLLIN, 0};
  const int ready = poll(&p, 1, 0);
  if (ready < 0) return errno == EINTR || errno == EAGAIN ? Read::Nothing : Read::Ended;
  if (ready == 0) return Read::Nothing;
  if (p.revents & POLLNVAL) return Read::Ended;
  const ssize_t got = read(fd, buffer, size);
  if (got > 0) {
    n = static_cast<std::size_t>(got);
    return Read::Bytes;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return Read::Nothing;
  return Read::Ended;  // end of file, or a terminal that went away (EIO)
}

// The signal the terminal driver would raise for the key asked with.
int signal_for(KeyDecoder::Request request) {
  switch (request) {
    case KeyDecoder::Request::Interrupt:
      return SIGINT;
    case KeyDecoder::Request::Suspend:
      return SIGTSTP;
    case KeyDecoder::Request::Quit:
      return SIGQUIT;
    case KeyDecoder::Request::None:
      break;
  }
  return 0;
}

}  // namespace

InputReader::InputReader(int fd, KeyboardNegotiation& keyboard, std::size_t limit)
    : fd_(fd), tty_(isatty(fd) == 1), limit_(limit), keyboard_(keyboard) {}

void InputReader::take_fresh(std::deque<INPUT_RECORD>& queue) {
  admit(queue, fresh_, limit_);
  fresh_.clear();
}

std::size_t InputReader::room(const std::deque<INPUT_RECORD>& queue) const {
  if (queue.size() >= limit_) return tty_ ? kChunk : 0;
  // Near the limit, little at a time: the queue overshoots it by one
  // byte's events at most.
  return std::clamp<std::size_t>((limit_ - queue.size()) / kMostEventsPerByte, 1, kChunk);
}

bool InputReader::pump(std::deque<INPUT_RECORD>& queue, std::int32_t now_ms, std::string& reply) {
  if (ended_) return false;
  decoder_.advance(now_ms, fresh_);
  take_fresh(queue);
  char buffer[kChunk];
  for (int i = 0; i < kMaxChunks; ++i) {
    const std::size_t size = room(queue);
    if (size == 0) break;
    std::size_t n = 0;
    const Read r = read_ready(fd_, buffer, size, n);
    if (r == Read::Nothing) break;
    if (r == Read::Ended) {
      decoder_.finish(fresh_);
      take_fresh(queue);
      ended_ = true;
      break;
    }
    decoder_.feed(std::string_view(buffer, n), now_ms, fresh_, [&](const KeyboardAnswer& answer) {
      heard_any_ = true;
      overdue_.store(false);
      keyboard_.heard(answer, reply);
      width_.heard(answer);
      decoder_.set_reports_releases(keyboard_.reports_releases());
    });
    take_fresh(queue);
  }
  const int next = 1 - at_rest_shown_.load();
  at_rest_[next] = decoder_.parser();
  at_rest_shown_.store(next);
  // As the terminal driver would for these keys, to the whole foreground
  // process group.
  if (const int sig = signal_for(decoder_.take_request())) kill(0, sig);
  return !ended_;
}

void InputReader::swallow_answers(int patience_ms) const {
  if (ended_ || overdue_.load()) return;
  bool attributes = keyboard_.attributes_due();
  bool confirmation = keyboard_.confirmation_due();
  if (!attributes && !confirmation) return;
  // No time passes for the parser here (its clock is the console's): what
  // it holds when the patience is over is dropped.
  InputParser parser = at_rest_[at_rest_shown_.load()];
  // Keys typed ahead, put back once the answers are read: put back at once
  // they would be read again here.
  char ahead[64];
  std::size_t kept = 0;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (attributes || confirmation) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (spent >= patience_ms) break;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(patience_ms - spent)) <= 0) continue;
    char c = 0;
    if (read(fd_, &c, 1) != 1) break;
    for (const Token& token : parser.feed(static_cast<unsigned char>(c), 0)) {
      const std::optional<KeyboardAnswer> answer = answer_in(token);
      if (!answer) {
        // A key's bytes go back whole, or not at all.
        char bytes[Token::kLongest];
        const std::size_t n = token.spell(bytes);
        if (kept + n > sizeof ahead) continue;
        std::copy(bytes, bytes + n, ahead + kept);
        kept += n;
      } else if (answer->kind == KeyboardAnswer::Kind::Attributes) {
        attributes = false;
      } else if (answer->kind == KeyboardAnswer::Kind::Flags && !attributes) {
        // The flags after our push; the first ones come before the
        // attributes.
        confirmation = false;
      }
      // Where the cursor is, answered before the attributes: no key.
    }
  }
  for (std::size_t i = 0; i < kept; ++i) ioctl(fd_, TIOCSTI, &ahead[i]);
}

}  // namespace emu::terminal
