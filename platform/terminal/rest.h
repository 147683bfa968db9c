// How the terminal frontend rests while the program waits: asleep in the
// kernel until the terminal sends something, a signal comes or the time is
// up, so that a waiting program costs no processor, and whatever comes is
// still taken in as it comes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace emu::terminal {

// The earliest of `until` and those of `dues` that are set, as the
// console's clock runs on from `now` (wrapping round as it does); a due
// already past counts as now.
std::int32_t earliest(std::int32_t now, std::int32_t until,
                      std::initializer_list<std::optional<std::int32_t>> dues);

// Sleeps until `fd` has bytes for reading (or hangs up, or is closed), a
// signal is handled, or `ns` nanoseconds have passed; `fd` -1 watches no
// descriptor. Returns at once where `ns` is not positive, or where a
// continue or a resize is waiting to be taken: a signal that comes just
// before the sleep wakes it as one that comes during it does.
void rest_on(int fd, std::int64_t ns);

}  // namespace emu::terminal
