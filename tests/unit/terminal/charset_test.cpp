/*
 * Checks the table that turns each cell byte into one byte of a single-byte character set, and the
 * choice of locales that need such a table. The C library's iconv serves as the independent judge:
 * an output byte is decoded back to a code point and compared with the one the cell stands for.
 * The last test changes the process environment and puts it back.
 */
#include "terminal/charset.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <stdlib.h>

#include <array>
#include <string>

#include "emu/cp850.h"

namespace {

using emu::terminal::charset::converts;
using emu::terminal::charset::glyphs_in;
using emu::terminal::charset::Locale;

// The code point `byte` stands for in `codeset`, by the C library.
char32_t code_point_in(const char* codeset, char byte) {
  // The target set comes first in iconv_open. Naming the byte order keeps a byte order mark out of
  // the output, so four bytes hold exactly one character.
  const iconv_t cd = iconv_open("UTF-32LE", codeset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {byte};
  unsigned char out[4] = {};
  char* from = in;
  char* to = reinterpret_cast<char*>(out);
  std::size_t from_left = 1;
  std::size_t to_left = sizeof out;
  const bool ok = iconv(cd, &from, &from_left, &to, &to_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  // Zero stands for no character. A conversion that succeeds without filling all four bytes counts
  // as a failure too.
  if (!ok || to_left != 0) return 0;
  // The lowest byte comes first: F8 00 00 00 becomes U+00F8.
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

class Glyphs : public ::testing::TestWithParam<const char*> {};

// Every cell byte becomes one byte that is no control character: the
// set's own character for the glyph, or a stand-in from printable ASCII.
TEST_P(Glyphs, EachIsTheSetsOwnOrAnAsciiStandIn) {
  const char* codeset = GetParam();
  std::array<char, 256> glyphs{};
  ASSERT_TRUE(glyphs_in(codeset, glyphs));
  int own = 0;
  for (int b = 0; b < 256; ++b) {
    // The cast puts bytes from 0x80 up at 128 to 255; as a signed char they would be negative and
    // fail the range check.
    const unsigned char out = static_cast<unsigned char>(glyphs[static_cast<std::size_t>(b)]);
    SCOPED_TRACE(b);
    EXPECT_TRUE(out >= 0x20 && out != 0x7F);
    const char32_t shown = code_point_in(codeset, static_cast<char>(out));
    if (shown == emu::cp850_code_point(static_cast<unsigned char>(b))) {
      ++own;
    } else {
      EXPECT_LT(out, 0x7F) << "a stand-in is ASCII";
    }
  }
  // Only 128 cell bytes lie below 0x80, so a count above 128 needs some of the upper half as well.
  EXPECT_GT(own, 128) << "ASCII and most letters are the set's own";
}

INSTANTIATE_TEST_SUITE_P(Sets, Glyphs,
                         ::testing::Values("ISO-8859-1", "ISO-8859-15", "CP1252", "CP850",
                                           "KOI8-R"));

struct Known {
  const char* codeset;
  unsigned char cell;
  char expected;
};

// The parameterised tests run under the prefixed name Sets/Glyphs, so this plain suite of the same
// name stays apart from them.
TEST(Glyphs, KnownCharactersOfTheSets) {
  for (const Known& k : {
           Known{"ISO-8859-1", 0x9B, '\xF8'},                              // ø
           Known{"ISO-8859-1", 0xCF, '\xA4'},                              // ¤
           Known{"ISO-8859-1", 'A', 'A'}, Known{"ISO-8859-1", 0xB2, '#'},  // ▓, which Latin-1 lacks
           Known{"ISO-8859-1", 0xC4, '-'},                                 // ─
           Known{"ISO-8859-1", 0xBA, '|'},                                 // ║
           Known{"ISO-8859-15", 0x9B, '\xF8'},                             // ø
           Known{"CP1252", 0x9F, '\x83'},                                  // ƒ
           Known{"CP850", 0xB2, '\xB2'},  // ▓ in its own code page
       }) {
    std::array<char, 256> glyphs{};
    ASSERT_TRUE(glyphs_in(k.codeset, glyphs));
    EXPECT_EQ(glyphs[k.cell], k.expected) << k.codeset << " " << int(k.cell);
  }
  std::array<char, 256> glyphs{};
  EXPECT_FALSE(glyphs_in("NO-SUCH-SET", glyphs));
  // ¤ is € in ISO-8859-15: not the same glyph, so a stand-in.
  ASSERT_TRUE(glyphs_in("ISO-8859-15", glyphs));
  EXPECT_LT(static_cast<unsigned char>(glyphs[0xCF]), 0x7F);
}

TEST(Glyphs, OnlyASingleByteSetOtherThanAsciiIsConvertedTo) {
  struct Row {
    Locale locale;
    bool converts;
  };
  // Plain ASCII and an empty name are refused although their second value is true, so that value
  // alone does not decide. UTF-8 and EUC-JP use several bytes for a character, which a table of
  // single bytes cannot give.
  for (const Row& row : {
           Row{{"UTF-8", false}, false},
           Row{{"ANSI_X3.4-1968", true}, false},  // C, POSIX, no locale
           Row{{"", true}, false},
           Row{{"ISO-8859-1", true}, true},
           Row{{"CP1252", true}, true},
           Row{{"EUC-JP", false}, false},
       }) {
    EXPECT_EQ(converts(row.locale), row.converts) << row.locale.codeset;
  }
}

TEST(Glyphs, TheLocaleComesFromTheEnvironment) {
  const char* saved = getenv("LC_ALL");
  // The text is copied at once, because the setenv calls below may invalidate the pointer from
  // getenv. Afterwards the pointer serves only to tell an unset variable from an empty one.
  const std::string before = saved ? saved : "";
  setenv("LC_ALL", "C", 1);
  // Failed EXPECT checks let the test run on, so the variable is still restored below.
  EXPECT_FALSE(converts(emu::terminal::charset::from_environment()));
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(emu::terminal::charset::from_environment().codeset, "UTF-8");
  if (saved) {
    setenv("LC_ALL", before.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

}  // namespace
