// The toolkit's named key constants: each the Windows virtual-key code of
// its key, checked against the console API's own names for those codes (on
// Windows its published header, here our layer's) and against the numbers
// of the published table.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "console/constanten.h"
#include "console_api.h"

namespace {

struct Toets {
  const char* naam;
  int constante;
  int vk;      // the console API's name for the code
  int waarde;  // the code in the published table
};

constexpr Toets kToetsen[] = {
    {"TOETS_ESCAPE", TOETS_ESCAPE, VK_ESCAPE, 27},
    {"TOETS_RETURN", TOETS_RETURN, VK_RETURN, 13},
    {"TOETS_ENTER", TOETS_ENTER, VK_RETURN, 13},
    {"TOETS_SPATIE", TOETS_SPATIE, VK_SPACE, 32},
    {"TOETS_TAB", TOETS_TAB, VK_TAB, 9},
    {"TOETS_SHIFT", TOETS_SHIFT, VK_SHIFT, 16},
    {"TOETS_CONTROL", TOETS_CONTROL, VK_CONTROL, 17},
    {"TOETS_ALT", TOETS_ALT, VK_MENU, 18},
    {"TOETS_SHIFT_LOCK", TOETS_SHIFT_LOCK, VK_CAPITAL, 20},
    {"TOETS_NUM_LOCK", TOETS_NUM_LOCK, VK_NUMLOCK, 144},
    {"TOETS_BACKSPACE", TOETS_BACKSPACE, VK_BACK, 8},
    {"TOETS_DELETE", TOETS_DELETE, VK_DELETE, 46},
    {"TOETS_INSERT", TOETS_INSERT, VK_INSERT, 45},
    {"TOETS_LINKS", TOETS_LINKS, VK_LEFT, 37},
    {"TOETS_OP", TOETS_OP, VK_UP, 38},
    {"TOETS_RECHTS", TOETS_RECHTS, VK_RIGHT, 39},
    {"TOETS_NEER", TOETS_NEER, VK_DOWN, 40},
    {"TOETS_PAGE_UP", TOETS_PAGE_UP, VK_PRIOR, 33},
    {"TOETS_PAGE_DOWN", TOETS_PAGE_DOWN, VK_NEXT, 34},
    {"TOETS_END", TOETS_END, VK_END, 35},
    {"TOETS_HOME", TOETS_HOME, VK_HOME, 36},
    {"TOETS_WINDOWS", TOETS_WINDOWS, VK_LWIN, 91},
    {"TOETS_PROPERTIES", TOETS_PROPERTIES, VK_APPS, 93},
    {"TOETS_NUM_0", TOETS_NUM_0, VK_NUMPAD0, 96},
    {"TOETS_NUM_1", TOETS_NUM_1, VK_NUMPAD1, 97},
    {"TOETS_NUM_2", TOETS_NUM_2, VK_NUMPAD2, 98},
    {"TOETS_NUM_3", TOETS_NUM_3, VK_NUMPAD3, 99},
    {"TOETS_NUM_4", TOETS_NUM_4, VK_NUMPAD4, 100},
    {"TOETS_NUM_5", TOETS_NUM_5, VK_NUMPAD5, 101},
    {"TOETS_NUM_6", TOETS_NUM_6, VK_NUMPAD6, 102},
    {"TOETS_NUM_7", TOETS_NUM_7, VK_NUMPAD7, 103},
    {"TOETS_NUM_8", TOETS_NUM_8, VK_NUMPAD8, 104},
    {"TOETS_NUM_9", TOETS_NUM_9, VK_NUMPAD9, 105},
    {"TOETS_NUM_PUNT", TOETS_NUM_PUNT, VK_DECIMAL, 110},
    {"TOETS_NUM_MAAL", TOETS_NUM_MAAL, VK_MULTIPLY, 106},
    {"TOETS_NUM_PLUS", TOETS_NUM_PLUS, VK_ADD, 107},
    {"TOETS_NUM_MIN", TOETS_NUM_MIN, VK_SUBTRACT, 109},
    {"TOETS_NUM_DELING", TOETS_NUM_DELING, VK_DIVIDE, 111},
    {"TOETS_F1", TOETS_F1, VK_F1, 112},
    {"TOETS_F2", TOETS_F2, VK_F2, 113},
    {"TOETS_F3", TOETS_F3, VK_F3, 114},
    {"TOETS_F4", TOETS_F4, VK_F4, 115},
    {"TOETS_F5", TOETS_F5, VK_F5, 116},
    {"TOETS_F6", TOETS_F6, VK_F6, 117},
    {"TOETS_F7", TOETS_F7, VK_F7, 118},
    {"TOETS_F8", TOETS_F8, VK_F8, 119},
    {"TOETS_F9", TOETS_F9, VK_F9, 120},
    {"TOETS_F10", TOETS_F10, VK_F10, 121},
    {"TOETS_F11", TOETS_F11, VK_F11, 122},
    {"TOETS_F12", TOETS_F12, VK_F12, 123},
};

TEST(ToetsConstanten, EachIsTheVirtualKeyCodeOfItsKey) {
  EXPECT_EQ(std::size(kToetsen), 50u);
  for (const Toets& t : kToetsen) {
    EXPECT_EQ(t.constante, t.vk) << t.naam;
    EXPECT_EQ(t.constante, t.waarde) << t.naam;
  }
}

TEST(ToetsConstanten, OnlyReturnAndEnterShareACode) {
  // No constant is 0 or negative, so none matches an empty poll or a
  // release; and no two keys share a code but the two Enter names (so 16,
  // 17 and 18 are Shift, Ctrl and Alt alone).
  std::vector<int> codes;
  for (const Toets& t : kToetsen) {
    EXPECT_GT(t.constante, 0) << t.naam;
    codes.push_back(t.constante);
  }
  std::sort(codes.begin(), codes.end());
  std::vector<int> shared;
  for (std::size_t i = 1; i < codes.size(); ++i)
    if (codes[i] == codes[i - 1]) shared.push_back(codes[i]);
  EXPECT_EQ(shared, std::vector<int>{TOETS_RETURN});
}

}  // namespace
