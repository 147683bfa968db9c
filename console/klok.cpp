#include <ctime>

#include "../platform/console_api.h"
#include "console.h"

std::int64_t sec_sinds_1970() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int32_t ms_sinds_start() { return platform::clock_ms(); }

void wacht_ms(int ms) {
  // 32-bit wrap-around as the clock itself has, without signed overflow.
  const auto einde = static_cast<std::int32_t>(static_cast<std::uint32_t>(platform::clock_ms()) +
                                               static_cast<std::uint32_t>(ms));
  // Where the console is emulated its frontend lets the thread rest until
  // then; the reading below still decides when the wait is over.
  platform::rest_until(einde);
  while (platform::clock_ms() < einde) {
  }
}
