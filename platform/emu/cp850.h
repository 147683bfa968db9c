// How a cell's byte looks: the glyph code page 850 gives it, as UTF-8 for
// the terminal. Codes below 32 are their graphic glyphs (a console draws
// them, it does not obey them), so no byte ever reaches the terminal as a
// control character. Every glyph is one terminal column wide.
#pragma once

#include <cstdint>
#include <string_view>

namespace emu {

// The Unicode code point shown for the byte.
char32_t cp850_code_point(unsigned char byte);

// The same glyph as UTF-8: one to three bytes.
std::string_view cp850_utf8(unsigned char byte);

// True for the bytes that look like an empty cell (0, 32 and 255): only
// their background can be seen.
bool cp850_is_blank(unsigned char byte);

}  // namespace emu
