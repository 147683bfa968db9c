// Writing straight into an emulated screen buffer, for tests of what reads
// or shows it.
#pragma once

#include <cstdint>
#include <string_view>

#include "emu/screen_buffer.h"

namespace cells {

// Puts the bytes in consecutive cells of row y from column x, in `attr`,
// and leaves the buffer's cursor where it was.
inline void draw(emu::ScreenBuffer& b, int x, int y, std::string_view bytes, std::uint16_t attr) {
  const emu::CursorState cursor = b.cursor();
  const std::uint16_t current = b.attribute();
  b.set_attribute(attr);
  for (char ch : bytes) {
    b.set_cursor_position(x++, y);
    b.put_at_cursor(static_cast<unsigned char>(ch));
  }
  b.set_attribute(current);
  b.set_cursor_position(cursor.x, cursor.y);
}

}  // namespace cells
