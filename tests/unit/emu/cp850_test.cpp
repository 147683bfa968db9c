/*
 * Checks how the 256 byte values of the console become text for a terminal: their UTF-8, their
 * code points and which of them look blank. Expected strings cover the glyphs byte by byte, while
 * a pass over the whole range lets the C library decode the UTF-8 and compares it with the code
 * point table. The two lookups must agree, and a glyph must fill one column, or columns on the
 * screen would shift.
 */
#include "emu/cp850.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

namespace {

using emu::cp850_utf8;

struct Glyph {
  // An int, so that a failure message prints the number and not a raw character.
  int byte;
  const char* utf8;
};

TEST(Cp850, NamedGlyphsOfTheGame) {
  const Glyph table[] = {
      {178, "▓"}, {207, "¤"}, {155, "ø"}, {184, "©"}, {126, "~"}, {16, "►"}, {17, "◄"},
      {30, "▲"},  {31, "▼"},  {26, "→"},  {27, "←"},  {24, "↑"},  {25, "↓"}, {29, "↔"},
      {18, "↕"},  {176, "░"}, {177, "▒"}, {219, "█"}, {32, " "},  {65, "A"}, {127, "⌂"},
      {0, " "},   {1, "☺"},   {7, "•"},   {10, "◙"},  {13, "♪"},
  };
  for (const Glyph& g : table) EXPECT_EQ(cp850_utf8(g.byte), g.utf8) << "byte " << g.byte;
}

TEST(Cp850, UpperHalfIsCodePage850) {
  // python3 -c 'print(bytes(range(128, 256)).decode("cp850"))', with 240 (the
  // soft hyphen, drawn as "-") and 255 (the no-break space, drawn as " ").
  const std::string expected =
      "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜø£Ø×ƒáíóúñÑªº¿®¬½¼¡«»░▒▓│┤ÁÂÀ©╣║╗╝¢¥┐"
      "└┴┬├─┼ãÃ╚╔╩╦╠═╬¤ðÐÊËÈıÍÎÏ┘┌█▄¦Ì▀ÓßÔÒõÕµþÞÚÛÙýÝ¯´-±‗¾¶§÷¸°¨·¹³²■ ";
  std::string upper;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never reach 256.
  for (int b = 128; b < 256; ++b) upper += cp850_utf8(static_cast<unsigned char>(b));
  EXPECT_EQ(upper, expected);
}

// Starts at 1: byte 0 has no picture of its own and is drawn as a space.
TEST(Cp850, LowerControlCodesAreTheirGraphicGlyphs) {
  std::string lower;
  for (int b = 1; b < 32; ++b) lower += cp850_utf8(static_cast<unsigned char>(b));
  EXPECT_EQ(lower, "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
}

TEST(Cp850, EveryGlyphIsOnePrintableColumnAndItsUtf8MatchesItsCodePoint) {
  // mbrtowc and wcwidth follow the process's locale, so without a UTF-8 one the checks below would
  // mean nothing.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const std::string utf8(cp850_utf8(byte));
    std::mbstate_t state{};
    wchar_t wc = 0;
    // A result equal to the string's length means that the whole string is exactly one character,
    // with no bytes left over.
    ASSERT_EQ(std::mbrtowc(&wc, utf8.data(), utf8.size(), &state), utf8.size()) << "byte " << b;
    EXPECT_EQ(static_cast<char32_t>(wc), emu::cp850_code_point(byte)) << "byte " << b;
    EXPECT_EQ(wcwidth(wc), 1) << "byte " << b;
  }
  std::setlocale(LC_CTYPE, "C");
}

// The same three bytes that the tests above expect to be drawn as a space: 0, 32 and 255.
TEST(Cp850, BlanksAreTheBytesThatLookEmpty) {
  for (int b = 0; b < 256; ++b) {
    const bool blank = b == 0 || b == 32 || b == 255;
    EXPECT_EQ(emu::cp850_is_blank(static_cast<unsigned char>(b)), blank) << "byte " << b;
  }
}

}  // namespace
