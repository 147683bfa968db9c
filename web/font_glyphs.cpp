// Prints the code point of each byte's glyph, one a line in hexadecimal,
// as the font's subsetter reads them: the page's font is cut down to these
// and the page's own texts. Built with the page, run under Node.js.
#include <cstdio>

#include "emu/cp850.h"

int main() {
  for (int b = 0; b < 256; ++b)
    std::printf("%04X\n",
                static_cast<unsigned>(emu::cp850_code_point(static_cast<unsigned char>(b))));
  return 0;
}
