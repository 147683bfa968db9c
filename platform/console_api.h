// The console API as the toolkit sees it: Windows' own where there is one,
// our emulation everywhere else. Nothing above this header knows which.
#pragma once

#include <cstdint>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "emu/api.h"
#endif

namespace platform {

// Makes standard output reach the console byte for byte and at once.
// Called once, before main, ahead of the first write.
void prepare_stdout();

// Milliseconds since the program started, from a clock that never goes back.
std::int32_t clock_ms();

// The program is about to read the clock until it reads `end_ms`. Where the
// console is ours, the thread rests meanwhile, and returns once the clock
// reads `end_ms` (or at once when it already does): what comes in during the
// rest is taken in as it comes, as the busy reading of the clock would. On
// Windows, where console and clock are the real ones, it does nothing and
// the program's own reading of the clock does the waiting.
void rest_until(std::int32_t end_ms);

}  // namespace platform
