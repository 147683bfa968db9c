/*
 * Checks how the probe learns whether a terminal draws ambiguous glyphs one or two columns wide:
 * it writes some, asks for the cursor's position and judges by the column. asked() starts the
 * wait, heard() takes the answers, and settled() tells when to stop waiting, by an answer or by
 * time. The small builders make the answers that a terminal would send back.
 */
#include "terminal/width_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/cp850.h"
#include "terminal/wide_glyphs.h"

namespace {

using emu::terminal::KeyboardAnswer;
using emu::terminal::WidthProbe;

KeyboardAnswer position(std::uint32_t row, std::uint32_t column) {
  KeyboardAnswer a;
  a.kind = KeyboardAnswer::Kind::Position;
  a.row = row;
  a.column = column;
  return a;
}

KeyboardAnswer attributes() {
  KeyboardAnswer a;
  a.kind = KeyboardAnswer::Kind::Attributes;
  return a;
}

KeyboardAnswer flags(unsigned f) {
  KeyboardAnswer a;
  a.flags = f;
  return a;
}

TEST(WidthProbe, WritesGlyphsOfAmbiguousWidthOnTheSecondRowAndAsksWhereTheCursorIs) {
  const std::string_view probe = WidthProbe::kProbe;
  ASSERT_EQ(probe.substr(0, 4), "\033[2H");
  ASSERT_EQ(probe.substr(probe.size() - 4), "\033[6n");
  // The four bytes at either end are the cursor move and the position request; what lies between
  // must be glyphs.
  std::string_view glyphs = probe.substr(4, probe.size() - 8);
  int count = 0;
  while (!glyphs.empty()) {
    bool found = false;
    for (int b = 0; b < 256 && !found; ++b) {
      const std::string_view utf8 = emu::cp850_utf8(static_cast<unsigned char>(b));
      if (emu::terminal::wide_glyphs::ambiguous(static_cast<unsigned char>(b)) &&
          glyphs.substr(0, utf8.size()) == utf8) {
        glyphs.remove_prefix(utf8.size());
        found = true;
      }
    }
    // An assertion, since an unknown glyph removes nothing from the view and the loop would go on
    // forever.
    ASSERT_TRUE(found) << "an ambiguous glyph of code page 850";
    ++count;
  }
  // Columns count from 1, so four narrow glyphs leave the cursor in column 5 and four wide ones in
  // column 9, which the window must have room for.
  EXPECT_EQ(WidthProbe::kNarrowColumn, 1u + static_cast<unsigned>(count));
  EXPECT_EQ(WidthProbe::kLeastCols, 1 + 2 * count);
}

TEST(WidthProbe, TheAnswersSayHowWide) {
  struct Row {
    const char* what;
    std::vector<KeyboardAnswer> answers;
    bool settled;
    bool wide;
  };
  for (const Row& row : {
           Row{"one column each", {position(2, 5), attributes()}, true, false},
           Row{"two each", {position(2, 9), attributes()}, true, true},
           Row{"one of them two", {position(2, 6)}, true, true},
           Row{"the attributes without a position", {flags(0), attributes()}, true, false},
           Row{"a later position counts no more", {attributes(), position(2, 9)}, true, false},
           Row{"a position on another row is none", {position(1, 9)}, false, false},
           Row{"nothing yet", {flags(0)}, false, false},
           Row{"the first answer counts", {position(2, 5), position(2, 9)}, true, false},
       }) {
    WidthProbe probe;
    // settled() is asked 1 after this with a patience of 200, so time cannot settle the probe and
    // the answers have to.
    probe.asked(100);
    for (const KeyboardAnswer& a : row.answers) probe.heard(a);
    EXPECT_EQ(probe.settled(101, 200), row.settled) << row.what;
    EXPECT_EQ(probe.wide(), row.wide) << row.what;
    EXPECT_EQ(probe.unanswered(), !row.settled) << row.what;
  }
}

TEST(WidthProbe, UnansweredItIsGivenUpOnAfterThePatience) {
  WidthProbe probe;
  probe.asked(-10);  // the clock may be anywhere, and wrap
  // From -10 to 189 is 199, one short of the patience; at 190 the full 200 have passed.
  EXPECT_FALSE(probe.settled(189, 200));
  EXPECT_TRUE(probe.settled(190, 200));
  EXPECT_TRUE(probe.unanswered());
  EXPECT_FALSE(probe.wide());
}

TEST(WidthProbe, NeverAskedItIsSettledAndNarrow) {
  WidthProbe probe;
  EXPECT_TRUE(probe.settled(0, 200));
  probe.heard(position(2, 9));
  EXPECT_FALSE(probe.wide()) << "an answer nobody asked for";
  EXPECT_FALSE(probe.unanswered());
}

}  // namespace
