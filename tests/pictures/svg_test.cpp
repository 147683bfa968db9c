// Pictures written and read back: every cell's glyph and colours survive,
// whatever the text holds and however the colours are given.
#include "pictures/svg.h"

#include <gtest/gtest.h>

namespace pictures {
namespace {

using e2e::Cell;
using e2e::kDefaultColour;

struct Case {
  const char* name;
  Cell cell;
  Look look;  // as read back
};

const Case kCases[] = {
    {"white block", {"\u2593", 15, 0, false}, {"\u2593", "#ffffff", "#000000"}},
    {"green tilde", {"~", 10, 0, false}, {"~", "#00ff00", "#000000"}},
    {"ampersand", {"&", 11, 0, false}, {"&", "#ffff00", "#000000"}},
    {"less than", {"<", 9, 0, false}, {"<", "#ff0000", "#000000"}},
    {"greater than", {">", 9, 0, false}, {">", "#ff0000", "#000000"}},
    {"default colours", {"a", kDefaultColour, kDefaultColour, false}, {"a", "#e5e5e5", "#000000"}},
    {"blank on blue", {" ", 15, 4, false}, {" ", "", "#0000ee"}},
    {"reverse video", {"x", kDefaultColour, kDefaultColour, true}, {"x", "#000000", "#e5e5e5"}},
    {"blank", {" ", 14, 0, false}, {" ", "", "#000000"}},
};

TEST(Svg, EveryCellReadsBackAsItWasShown) {
  // Each case in a row of its own, beside a cell of another colour and
  // between blanks, so that runs start and end on every side of it.
  e2e::game::Picture picture;
  for (const Case& c : kCases) {
    std::vector<Cell> row(5, Cell{" ", kDefaultColour, kDefaultColour, false});
    row[1] = c.cell;
    row[2] = Cell{"\u00a4", 12, 0, false};
    picture.push_back(row);
  }
  const Looks looks = read_svg(to_svg(picture));
  ASSERT_EQ(looks.size(), picture.size());
  for (std::size_t i = 0; i < looks.size(); ++i) {
    ASSERT_EQ(looks[i].size(), 5u);
    EXPECT_EQ(looks[i][1], kCases[i].look) << kCases[i].name;
    EXPECT_EQ(looks[i][2], (Look{"\u00a4", "#5c5cff", "#000000"})) << kCases[i].name;
    EXPECT_EQ(looks[i][0], Look{}) << kCases[i].name;
    EXPECT_EQ(looks[i][4], Look{}) << kCases[i].name;
  }
}

TEST(Svg, ReadsOnlyPicturesOfAScreen) {
  EXPECT_THROW(read_svg("<html></html>"), std::runtime_error);
}

}  // namespace
}  // namespace pictures
