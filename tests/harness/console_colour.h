// The game's colours are Windows console colours: blue is bit 0, green bit 1,
// red bit 2, bright bit 3. A terminal numbers the same 16 colours with red as
// bit 0 and blue as bit 2. Tests state a colour the way the game names it
// and compare it with what the terminal shows through this.
#pragma once

namespace e2e {

constexpr int terminal_colour(int console_colour) {
  return (console_colour & 0b1010) | ((console_colour & 0b0001) << 2) |
         ((console_colour & 0b0100) >> 2);
}

}  // namespace e2e
