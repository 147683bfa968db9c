// The Windows side of the platform: the real console API needs nothing of
// ours but a byte-exact, unbuffered standard output and the C clock.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <ctime>

#include "../console_api.h"

static_assert(CLOCKS_PER_SEC == 1000, "clock() ticks are taken as milliseconds");

namespace platform {

void prepare_stdout() {
  // Text mode would pass bytes through the ANSI code page and turn CR/LF
  // around; buffering would hold characters back from the console.
  _setmode(_fileno(stdout), _O_BINARY);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}

std::int32_t clock_ms() { return static_cast<std::int32_t>(std::clock()); }

void rest_until(std::int32_t) {}

}  // namespace platform
