// Writing a whole block of bytes to a file descriptor.
#pragma once

#include <cstddef>
#include <string_view>

namespace emu::terminal {

// Writes all of `bytes`, going on after a partial write or an interrupted
// one, and waiting for room when the descriptor is non-blocking. Returns
// false when the descriptor fails; errno says why. Uses only write and poll,
// so a signal handler may call it.
bool write_all(int fd, std::string_view bytes);

// Writes what the descriptor takes within `patience_ms` and drops the rest:
// for a signal handler, which must never wait for ever on a terminal that
// stopped reading. The descriptor is non-blocking for the while and then as
// it was found (its flags are shared with every process that has it open).
// True when all of `bytes` went out; otherwise errno says why, EAGAIN when
// the while passed. Async-signal-safe.
bool write_within(int fd, std::string_view bytes, int patience_ms);

}  // namespace emu::terminal
