// Each byte's glyph, as the game's code page gives it. Run under Node.js
// by the page's build:
//
//   font_glyphs          the code point of each, one a line in hexadecimal,
//                        as the font's subsetter reads them: the page's font
//                        is cut down to these and the page's own texts;
//   font_glyphs script   the 256 of them as one string of the page's script,
//                        PAGE_GLYPHS, in the order of the bytes.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "emu/cp850.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "script") == 0) {
    std::printf("// Each byte's glyph, in the order of the bytes (web/font_glyphs.cpp).\n");
    std::printf("var PAGE_GLYPHS = '");
    for (int b = 0; b < 256; ++b) {
      std::string_view glyph = emu::cp850_utf8(static_cast<unsigned char>(b));
      if (glyph == "'" || glyph == "\\") std::printf("\\");
      std::printf("%.*s", static_cast<int>(glyph.size()), glyph.data());
    }
    std::printf("';\n");
    return 0;
  }
  for (int b = 0; b < 256; ++b)
    std::printf("%04X\n",
                static_cast<unsigned>(emu::cp850_code_point(static_cast<unsigned char>(b))));
  return 0;
}
