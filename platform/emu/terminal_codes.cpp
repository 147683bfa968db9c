/*
 * Builds terminal control sequences onto the end of a caller's string and computes their lengths
 * without building them, so each size function must follow the same omission rules as its append
 * partner.
 */
#include "terminal_codes.h"

namespace emu::codes {
namespace {

int ansi_colour(int colour) {
  // Swaps bits 0 and 2 and keeps bit 1; bit 3 is left to the callers. Colour 3 gives 4 + 2 = 6.
  return ((colour & 1) ? 4 : 0) | (colour & 2) | ((colour & 4) ? 1 : 0);
}

std::size_t digits(int n) {
  std::size_t d = 1;
  for (; n >= 10; n /= 10) ++d;
  return d;
}

void append_number(std::string& out, int n) {
  char text[12];
  int i = 0;
  do {
    text[i++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (i > 0) out += text[--i];
}

}  // namespace

int sgr_foreground(int colour) { return ((colour & 8) ? 90 : 30) + ansi_colour(colour); }

int sgr_background(int colour) { return ((colour & 8) ? 100 : 40) + ansi_colour(colour); }

void append_sgr(std::string& out, int fg, int bg) {
  if (fg == 0 && bg == 0) return;
  out += "\033[";
  if (fg != 0) append_number(out, fg);
  if (fg != 0 && bg != 0) out += ';';
  if (bg != 0) append_number(out, bg);
  out += 'm';
}

void append_position(std::string& out, int x, int y) {
  out += "\033[";
  if (y > 0) append_number(out, y + 1);
  // The semicolon stays even without a row, since a lone number would be read as the row: x = 4, y
  // = 0 gives "[;5H" after the escape.
  if (x > 0) {
    out += ';';
    append_number(out, x + 1);
  }
  out += 'H';
}

std::size_t position_size(int x, int y) {
  return 3 + (y > 0 ? digits(y + 1) : 0) + (x > 0 ? 1 + digits(x + 1) : 0);
}

void append_move(std::string& out, int n, char final) {
  out += "\033[";
  if (n != 1) append_number(out, n);
  out += final;
}

std::size_t move_size(int n) { return 3 + (n != 1 ? digits(n) : 0); }

}  // namespace emu::codes
