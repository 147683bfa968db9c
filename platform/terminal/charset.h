// The character set of the locale the game runs in, for terminals that do
// not speak UTF-8: each cell's glyph in that set, one byte and one column.
// The C library's own conversion (iconv) decides what the set has.
#pragma once

#include <array>
#include <string>

namespace emu::terminal::charset {

// The locale's character set as the C library names it (nl_langinfo
// CODESET, from LC_ALL, LC_CTYPE and LANG), and whether it has one byte a
// character. An unknown locale is the C one.
struct Locale {
  std::string codeset;
  bool single_byte = true;
};
Locale from_environment();

// Whether output is to be written in the set rather than in UTF-8: a set
// of one byte a character other than ASCII (which C, POSIX and no locale at
// all name, where most terminals speak UTF-8 all the same).
bool converts(const Locale& locale);

// Each cell byte's glyph (code page 850) in `codeset`: the set's own byte
// where it has the glyph, else a one-column ASCII stand-in. False, and
// `out` undefined, when the C library knows no such set.
bool glyphs_in(const char* codeset, std::array<char, 256>& out);

}  // namespace emu::terminal::charset
