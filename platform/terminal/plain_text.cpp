#include "plain_text.h"

#include "emu/cp850.h"

namespace emu::terminal {

std::string plain_text(const ScreenBuffer& buffer, GlyphBytes glyph) {
  std::string text;
  std::size_t kept = 0;  // the text up to the last row with something on it
  for (int y = 0; y < buffer.height(); ++y) {
    int end = buffer.width();
    while (end > 0 && cp850_is_blank(buffer.cell(end - 1, y).ch)) --end;
    for (int x = 0; x < end; ++x) text += glyph(buffer.cell(x, y).ch);
    text += '\n';
    if (end > 0) kept = text.size();
  }
  text.resize(kept);
  return text;
}

}  // namespace emu::terminal
