// The glyphs a terminal may draw two columns wide: those Unicode gives an
// ambiguous East Asian width, which terminals set up for East Asian text
// (xterm -cjk_width, VTE's "ambiguous width: wide", mlterm in a CJK locale)
// draw wide. Of code page 850's glyphs these are the box drawing, the
// blocks and shades, the arrows and card suits, and many Latin letters and
// signs (▓, ¤ and ø among them). On such a terminal each is drawn as a
// one-column stand-in from printable ASCII, so that the picture keeps one
// cell a column; the console keeps the byte it was given.
#pragma once

#include <string_view>

namespace emu::terminal::wide_glyphs {

// Whether the byte's glyph (cp850_code_point) has an ambiguous width.
bool ambiguous(unsigned char byte);

// The byte's glyph as UTF-8 that every terminal draws one column wide: its
// own where its width is never ambiguous, else its stand-in.
std::string_view narrow(unsigned char byte);

}  // namespace emu::terminal::wide_glyphs
