// Writing a whole block of bytes to a file descriptor.
#pragma once

#include <cstddef>
#include <string_view>

namespace emu {

// Writes all of `bytes`, going on after a partial write or an interrupted
// one, and waiting for room when the descriptor is non-blocking. Returns
// false when the descriptor fails. Uses only write and poll, so a signal
// handler may call it.
bool write_all(int fd, std::string_view bytes);

}  // namespace emu
