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

}  // namespace platform
