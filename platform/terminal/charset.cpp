/*
 * Builds a table that turns each code page 850 cell byte into one byte of the locale's character
 * set. The locale is read first, then its set is judged worth converting to or not, and the table
 * is filled by set name. Each entry falls through exact conversion, a look-alike shape,
 * transliteration and finally a question mark.
 */
#include "charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "emu/cp850.h"

namespace emu::terminal::charset {
namespace {

// Converts one glyph; the single byte it becomes, or 0 when it becomes
// none or more than one.
char one_byte(iconv_t cd, std::string_view utf8) {
  // Puts the descriptor back in its initial state, because it is reused for glyph after glyph and
  // a failed one may leave it elsewhere.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[8];
  utf8.copy(in, sizeof in);
  char out[8];
  char* from = in;
  char* to = out;
  std::size_t from_left = utf8.size();
  std::size_t to_left = sizeof out;
  if (iconv(cd, &from, &from_left, &to, &to_left) == static_cast<std::size_t>(-1)) return 0;
  // Flushes any closing shift sequence into the output, so that it counts towards the length
  // tested below.
  if (iconv(cd, nullptr, nullptr, &to, &to_left) == static_cast<std::size_t>(-1)) return 0;
  return to - out == 1 ? out[0] : 0;
}

bool printable_ascii(char c) { return c >= 0x20 && c < 0x7F; }

// A look-alike in ASCII for the shapes transliteration knows nothing of.
char shape_stand_in(char32_t cp) {
  if (cp == 0x2500 || cp == 0x2501) return '-';
  if (cp == 0x2550) return '=';
  if (cp == 0x2502 || cp == 0x2503 || cp == 0x2551) return '|';
  // This range includes the straight lines above, so it has to be tested after them.
  if (cp >= 0x2500 && cp <= 0x257F) return '+';  // corners, tees, crosses
  if (cp >= 0x2580 && cp <= 0x259F) return '#';  // blocks and shades
  switch (cp) {
    case 0x2191:
    case 0x25B2:
      return '^';
    case 0x2193:
    case 0x25BC:
      return 'v';
    case 0x2192:
    case 0x25BA:
      return '>';
    case 0x2190:
    case 0x25C4:
      return '<';
    case 0x2022:
    case 0x25D8:
    case 0x263C:
      return '*';
    case 0x25CB:
    case 0x25D9:
    case 0x263A:
    case 0x263B:
      return 'o';
    default:
      return 0;
  }
}

}  // namespace

Locale from_environment() {
  Locale found;
  const locale_t here = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (here == static_cast<locale_t>(nullptr)) return found;
  found.codeset = nl_langinfo_l(CODESET, here);
  // MB_CUR_MAX follows the calling thread's locale, so the new one is switched in for this reading
  // and switched out before it is freed.
  const locale_t before = uselocale(here);
  found.single_byte = MB_CUR_MAX == 1;
  uselocale(before);
  freelocale(here);
  return found;
}

bool converts(const Locale& locale) {
  return locale.single_byte && !locale.codeset.empty() && locale.codeset != "ANSI_X3.4-1968" &&
         locale.codeset != "ASCII" && locale.codeset != "UTF-8";
}

bool glyphs_in(const char* codeset, std::array<char, 256>& out) {
  const iconv_t exact = iconv_open(codeset, "UTF-8");
  if (exact == reinterpret_cast<iconv_t>(-1)) return false;
  // Failure here is tolerated: only the transliteration step is skipped.
  const iconv_t ascii = iconv_open("ASCII//TRANSLIT", "UTF-8");
  for (int b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    const std::string_view utf8 = cp850_utf8(byte);
    char c = one_byte(exact, utf8);
    // A control character of the set is no glyph.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = 0;
    if (c == 0) c = shape_stand_in(cp850_code_point(byte));
    if (c == 0 && ascii != reinterpret_cast<iconv_t>(-1)) c = one_byte(ascii, utf8);
    // Bytes from 0x80 up pass as the set's own; a 0 left by every step becomes the question mark.
    // The cast matters where char is signed, as 0xE9 would otherwise compare as negative.
    if (!printable_ascii(c) && static_cast<unsigned char>(c) < 0x80) c = '?';
    out[static_cast<std::size_t>(b)] = c;
  }
  iconv_close(exact);
  if (ascii != reinterpret_cast<iconv_t>(-1)) iconv_close(ascii);
  return true;
}

}  // namespace emu::terminal::charset
