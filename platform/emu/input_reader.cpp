#include "input_reader.h"

#include <poll.h>
#include <unistd.h>

namespace emu {

// Placeholder until the key decoder exists: bytes are read and dropped.
InputReader::InputReader(int fd, bool is_terminal) : fd_(fd), is_terminal_(is_terminal) {}

std::string InputReader::start_sequence() const { return {}; }

bool InputReader::pump(std::deque<INPUT_RECORD>&, std::int32_t, std::string&) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return true;
  char bytes[256];
  const ssize_t n = read(fd_, bytes, sizeof bytes);
  return n != 0;
}

std::string_view InputReader::restore_sequence() const { return {}; }

}  // namespace emu
