/*
 * Holds the table of code page 850 glyphs with ambiguous width against Unicode's list, then checks
 * what is drawn in their place. read_widths() fills a Widths from the system's file, and each of
 * the 256 bytes is looked up in it through its code point; without the file that test is skipped.
 * The second test needs no file and takes ambiguous() as its guide to what narrow() must return.
 */
#include "terminal/wide_glyphs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "emu/cp850.h"

namespace {

// Unicode's own list of East Asian widths, from Debian's unicode-data.
const char* const kEastAsianWidth = "/usr/share/unicode/EastAsianWidth.txt";

// Whether the code point's width is "A" in that list.
struct Widths {
  std::map<char32_t, std::pair<char32_t, std::string>> ranges;  // first -> (last, width)
  // The candidate is the last range that starts at or before cp, which is enough as long as ranges
  // do not overlap. A cp before the first range or in a gap after one counts as N.
  std::string of(char32_t cp) const {
    auto it = ranges.upper_bound(cp);
    if (it == ranges.begin()) return "N";
    --it;
    return cp <= it->second.first ? it->second.second : "N";
  }
};

bool read_widths(Widths& widths) {
  std::ifstream in(kEastAsianWidth);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    // Comment lines become empty here and are skipped for want of a semicolon. A line such as
    // 2500..254B;A gives first 0x2500 and last 0x254B; without the dots the range is a single code
    // point.
    line = line.substr(0, line.find('#'));
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) continue;
    const std::string points = line.substr(0, semicolon);
    std::istringstream width_in(line.substr(semicolon + 1));
    std::string width;
    width_in >> width;
    const std::size_t dots = points.find("..");
    const auto first = static_cast<char32_t>(std::stoul(points.substr(0, dots), nullptr, 16));
    const auto last = dots == std::string::npos
                          ? first
                          : static_cast<char32_t>(std::stoul(points.substr(dots + 2), nullptr, 16));
    widths.ranges[first] = {last, width};
  }
  return !widths.ranges.empty();
}

TEST(WideGlyphs, TheAmbiguousOnesAreThoseUnicodeSaysAre) {
  Widths widths;
  if (!read_widths(widths)) GTEST_SKIP() << "no " << kEastAsianWidth << " (unicode-data)";
  int ambiguous = 0;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const std::string width = widths.of(emu::cp850_code_point(byte));
    EXPECT_NE(width, "W") << b;
    EXPECT_NE(width, "F") << b;
    EXPECT_EQ(emu::terminal::wide_glyphs::ambiguous(byte), width == "A") << b;
    ambiguous += width == "A";
  }
  // The fixed count catches a list and a table that agree by being wrong together, such as both
  // finding nothing ambiguous.
  EXPECT_EQ(ambiguous, 91);
}

TEST(WideGlyphs, EachIsOneColumnOfAsciiTheRestTheirOwnGlyph) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const std::string_view shown = emu::terminal::wide_glyphs::narrow(byte);
    if (!emu::terminal::wide_glyphs::ambiguous(byte)) {
      EXPECT_EQ(shown, emu::cp850_utf8(byte)) << b;
      continue;
    }
    ASSERT_EQ(shown.size(), 1u) << b;
    EXPECT_TRUE(shown[0] > 0x20 && shown[0] < 0x7F) << b << " is drawn as a visible ASCII glyph";
  }
  // The board's own: the frame and obstacles, the mover and its shield.
  EXPECT_EQ(emu::terminal::wide_glyphs::narrow(178), "#");
  EXPECT_EQ(emu::terminal::wide_glyphs::narrow(207), "@");
  EXPECT_EQ(emu::terminal::wide_glyphs::narrow(155), "o");
  EXPECT_EQ(emu::terminal::wide_glyphs::narrow('~'), "~");
  EXPECT_EQ(emu::terminal::wide_glyphs::narrow(176), "\u2591") << "the light shade is never wide";
}

}  // namespace
