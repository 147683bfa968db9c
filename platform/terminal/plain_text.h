// The screen buffer as plain text, for output that is not a terminal: a
// readable record of the last screen, without any control sequence.
#pragma once

#include <string>

#include "emu/renderer.h"
#include "emu/screen_buffer.h"

namespace emu::terminal {

// Each row's glyphs (as UTF-8 unless `glyph` says otherwise) and a
// newline, with the row's trailing blanks left out and the empty rows at
// the bottom dropped.
std::string plain_text(const ScreenBuffer& buffer, GlyphBytes glyph = cp850_utf8);

}  // namespace emu::terminal
