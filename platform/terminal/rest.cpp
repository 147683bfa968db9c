#include "rest.h"

#include <poll.h>
#include <signal.h>
#include <sys/select.h>
#include <time.h>

#include "input_parser.h"
#include "signals.h"

namespace emu::terminal {

std::int32_t earliest(std::int32_t now, std::int32_t until,
                      std::initializer_list<std::optional<std::int32_t>> dues) {
  std::int32_t wake = until;
  for (const std::optional<std::int32_t>& due : dues) {
    if (!due) continue;
    const std::int32_t at = elapsed(now, *due) < 0 ? now : *due;
    if (elapsed(now, at) < elapsed(now, wake)) wake = at;
  }
  return wake;
}

void rest_on(int fd, std::int64_t ns) {
  if (ns <= 0) return;
  // The signals stay held back from the look at the flags until the sleep
  // begins, which lets them in: one that comes in between ends the sleep
  // at once instead of waiting behind it.
  const signals::Blocked blocked;
  if (signals::pending()) return;
  timespec timeout{};
  timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
  timeout.tv_nsec = static_cast<long>(ns % 1000000000);
#if defined(__APPLE__)
  // No ppoll there; pselect sets the mask and sleeps in one step as well.
  fd_set readable;
  FD_ZERO(&readable);
  if (fd >= 0 && fd < FD_SETSIZE) FD_SET(fd, &readable);
  pselect(fd >= 0 ? fd + 1 : 0, &readable, nullptr, nullptr, &timeout, &blocked.saved());
#else
  pollfd watched{fd, POLLIN, 0};
  ppoll(&watched, 1, &timeout, &blocked.saved());
#endif
}

}  // namespace emu::terminal
