/*
 * Draws code page bytes into a ScreenBuffer and compares the UTF-8 text made from it: colours
 * leave no trace, and blanks stay only where something follows them.
 */
#include "terminal/plain_text.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/cells.h"

namespace {

using cells::draw;

TEST(PlainText, RowsAsUtf8WithoutTrailingBlanksOrTrailingEmptyRows) {
  emu::ScreenBuffer b(8, 6);
  draw(b, 0, 0, "ab", 0x0F);
  draw(b, 3, 0, "\xff", 0x1F);
  // The explicit length keeps the bytes after the NUL, which itself comes out as a space.
  draw(b, 1, 2, std::string_view("\xb2\0\xcf \xff", 5), 0x0E);
  draw(b, 0, 3, "\033\x10", 0x0F);
  EXPECT_EQ(emu::terminal::plain_text(b), "ab\n\n ▓ ¤\n←►\n");
}

TEST(PlainText, AnEmptyScreenIsNoText) {
  emu::ScreenBuffer b(8, 3);
  EXPECT_EQ(emu::terminal::plain_text(b), "");
}

}  // namespace
