/*
 * Turns stream bytes into cell writes and cursor moves on a ScreenBuffer: single characters and
 * runs alike announce themselves through before_write, then go byte by byte through
 * write_processed, which keeps its place in the buffer's own cursor.
 */
#include "output_stream.h"

namespace emu {
namespace {

constexpr int kTabWidth = 8;

void new_line(ScreenBuffer& b) {
  const int y = b.cursor().y + 1;
  if (y < b.height()) {
    b.set_cursor_position(0, y);
  } else {
    // The cursor is already on the bottom row, so the rows move up under it and only its column
    // changes.
    b.scroll_up();
    b.set_cursor_position(0, b.height() - 1);
  }
}

void put_and_advance(ScreenBuffer& b, unsigned char byte) {
  b.put_at_cursor(byte);
  const int x = b.cursor().x + 1;
  if (x < b.width()) {
    b.set_cursor_position(x, b.cursor().y);
  } else {
    new_line(b);
  }
}

// Writes one byte at the cursor as the console's processed output does.
void write_processed(ScreenBuffer& b, unsigned char byte) {
  switch (byte) {
    case '\a':
      break;
    case '\b':
      if (b.cursor().x > 0) b.set_cursor_position(b.cursor().x - 1, b.cursor().y);
      break;
    case '\t': {
      // From column 5 this writes 3 blanks, from column 8 a full 8; they overwrite cells and may
      // wrap.
      const int blanks = kTabWidth - b.cursor().x % kTabWidth;
      for (int i = 0; i < blanks; ++i) put_and_advance(b, ' ');
      break;
    }
    case '\n':
      new_line(b);
      break;
    case '\r':
      b.set_cursor_position(0, b.cursor().y);
      break;
    default:
      put_and_advance(b, byte);
      break;
  }
}

}  // namespace

OutputStreambuf::int_type OutputStreambuf::overflow(int_type ch) {
  // An eof carries no byte: nothing is written, and not_eof reports success.
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  before_write();
  write_processed(buffer_, static_cast<unsigned char>(traits_type::to_char_type(ch)));
  return ch;
}

std::streamsize OutputStreambuf::xsputn(const char* s, std::streamsize n) {
  before_write();
  for (std::streamsize i = 0; i < n; ++i)
    write_processed(buffer_, static_cast<unsigned char>(s[i]));
  return n;
}

}  // namespace emu
