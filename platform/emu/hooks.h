// The seam through which tests reach into the emulated console: an injected
// failure of one call, a replaced clock. The console holds a pointer to the
// hooks, null unless a test binary installs its mock
// (testing/test_hooks.h); the game never does, and carries nothing of the
// mock.
#pragma once

#include <cstdint>

namespace emu {

// The console calls a test can make fail.
enum class Call {
  SetConsoleCursorPosition,
  SetConsoleTextAttribute,
  GetConsoleScreenBufferInfo,
  ReadConsoleOutputCharacterA,
  ReadConsoleOutputAttribute,
  FillConsoleOutputCharacterA,
  FillConsoleOutputAttribute,
  GetConsoleCursorInfo,
  SetConsoleCursorInfo,
  PeekConsoleInputA,
  ReadConsoleInputA,
  WriteConsoleInputA,
  Count
};

// Plain function pointers, as the terminal's Frontend: the console needs to
// know nothing of what stands behind them.
struct Hooks {
  void* self = nullptr;
  // Told of each console call before it is made (a test may watch them);
  // true when this one is to fail.
  bool (*before_call)(void* self, Call call) = nullptr;
  // Sets `now` and gives true while the clock is replaced.
  bool (*clock)(void* self, std::int32_t& now) = nullptr;
};

}  // namespace emu
