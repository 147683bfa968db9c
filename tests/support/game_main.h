// The game's own main, run on the headless emulated console: built a second
// time under another name (the versie4_main object library) into the
// binaries that link this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emu/screen_buffer.h"
#include "emu/testing/test_hooks.h"

int versie4_oef4_main(int argc, char* argv[]);

namespace support {

// main as the game starts it: with its name alone, or with `args` after it.
inline int run_main(std::vector<std::string> args = {}) {
  std::string name = "versie4_oef4";
  std::vector<char*> argv{name.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return versie4_oef4_main(static_cast<int>(argv.size()) - 1, argv.data());
}

// Thrown from the clock to stop main at its first reading.
struct FirstClockReading {};

// Runs main until it first reads the clock: the first wait of the first
// blink, once the board is set up and the first mover drawn on it.
inline void run_until_first_wait() {
  emu::test::set_clock([]() -> std::int32_t { throw FirstClockReading{}; });
  try {
    run_main();
  } catch (const FirstClockReading&) {
  }
  emu::test::set_clock(nullptr);
}

// The screen as main's set-up left it: its cells at the last change of
// colours before main's first clock reading, which is the blink's, just
// before it draws the first mover.
struct Board {
  int width = 0;
  std::vector<emu::Cell> cells;

  const emu::Cell& at(int x, int y) const {
    return cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)];
  }
};

inline Board board_after_setup() {
  const emu::ScreenBuffer& screen = emu::test::screen();
  Board board;
  board.width = screen.width();
  emu::test::watch_calls([&](emu::Call call) {
    if (call != emu::Call::SetConsoleTextAttribute) return;
    board.cells.clear();
    for (int y = 0; y < screen.height(); ++y)
      for (int x = 0; x < screen.width(); ++x) board.cells.push_back(screen.cell(x, y));
  });
  run_until_first_wait();
  emu::test::watch_calls(nullptr);
  return board;
}

}  // namespace support
