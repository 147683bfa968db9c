/*
 * Checks how a browser's key events become Windows console key records. dom_key() picks the
 * virtual key from the event's code and keyCode, typed_char() the character, and WebKeyboard makes
 * the records while remembering which keys are held. That memory filters out releases of keys
 * already up, tells left modifiers from right ones and lets let_go() release what is still down.
 * key() returns whether the event was used; takes_from_browser() is a separate question that needs
 * no keyboard object.
 */
#include "web/web_keyboard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/key_codes.h"
#include "web/dom_keys.h"

namespace {

using emu::web::DomKey;
using emu::web::KeyEvent;
using emu::web::WebKeyboard;
using Records = std::deque<INPUT_RECORD>;

// A vk of 0 marks a key that is not delivered, and enhanced is then not compared. The code goes
// before key_code, as KeyQ with 65 gives Q, but the keypad needs both: Numpad0 with 96 is
// VK_NUMPAD0 and with 45 VK_INSERT.
struct CodeCase {
  const char* code;
  int key_code;
  int vk;
  bool enhanced;
};

// The browser's codes (with keyCode as Chromium reports it) and the
// Windows keys they are.
const CodeCase kCodes[] = {
    {"KeyA", 65, 'A', false},
    {"KeyZ", 90, 'Z', false},
    {"KeyQ", 65, 'Q', false},  // an AZERTY layout's A on the Q key: the key counts
    {"Digit0", 48, '0', false},
    {"Digit3", 51, '3', false},
    {"Space", 32, VK_SPACE, false},
    {"Escape", 27, VK_ESCAPE, false},
    {"Enter", 13, VK_RETURN, false},
    {"NumpadEnter", 13, VK_RETURN, true},
    {"Tab", 9, VK_TAB, false},
    {"Backspace", 8, VK_BACK, false},
    {"ArrowUp", 38, VK_UP, true},
    {"ArrowDown", 40, VK_DOWN, true},
    {"ArrowLeft", 37, VK_LEFT, true},
    {"ArrowRight", 39, VK_RIGHT, true},
    {"Home", 36, VK_HOME, true},
    {"PageDown", 34, VK_NEXT, true},
    {"Delete", 46, VK_DELETE, true},
    {"F1", 112, VK_F1, false},
    {"F12", 123, VK_F12, false},
    {"F24", 135, VK_F24, false},
    {"ShiftLeft", 16, VK_SHIFT, false},
    {"ShiftRight", 16, VK_SHIFT, false},
    {"ControlLeft", 17, VK_CONTROL, false},
    {"ControlRight", 17, VK_CONTROL, true},
    {"AltLeft", 18, VK_MENU, false},
    {"AltRight", 18, VK_MENU, true},
    {"MetaLeft", 91, VK_LWIN, true},
    {"CapsLock", 20, VK_CAPITAL, false},
    // The keypad with Num Lock on, and off (keyCode then names the key).
    {"Numpad0", 96, VK_NUMPAD0, false},
    {"Numpad9", 105, VK_NUMPAD9, false},
    {"Numpad8", 38, VK_UP, false},
    {"Numpad5", 12, VK_CLEAR, false},
    {"Numpad0", 45, VK_INSERT, false},
    {"NumpadDecimal", 110, VK_DECIMAL, false},
    {"NumpadDecimal", 46, VK_DELETE, false},
    {"NumpadAdd", 107, VK_ADD, false},
    {"NumpadDivide", 111, VK_DIVIDE, true},
    {"Semicolon", 186, VK_OEM_1, false},
    {"Equal", 187, VK_OEM_PLUS, false},
    {"Minus", 189, VK_OEM_MINUS, false},
    {"Backquote", 192, VK_OEM_3, false},
    {"BracketLeft", 219, VK_OEM_4, false},
    {"Backslash", 220, VK_OEM_5, false},
    {"Quote", 222, VK_OEM_7, false},
    // No code: keyCode, for the keys it shares with Windows.
    {"", 69, 'E', false},
    {"Unidentified", 37, VK_LEFT, true},
    // Keys the console does not deliver.
    {"", 0, 0, false},
    {"Unidentified", 229, 0, false},  // a composition in progress
    {"Fn", 0, 0, false},
    {"KeyAB", 65, 0, false},
    {"F25", 136, 0, false},
    {"Numpad10", 0, 0, false},
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << '"' << c.code << "\" " << c.key_code; }

class DomKeyCodes : public testing::TestWithParam<CodeCase> {};

TEST_P(DomKeyCodes, AreTheWindowsKey) {
  const CodeCase& c = GetParam();
  const DomKey k = emu::web::dom_key(c.code, c.key_code);
  EXPECT_EQ(k.vk, c.vk);
  if (c.vk != 0) {
    EXPECT_EQ(k.enhanced, c.enhanced);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DomKeyCodes, testing::ValuesIn(kCodes),
                         [](const testing::TestParamInfo<CodeCase>& info) {
                           // Test names must be unique and hold just letters, digits and
                           // underscores. The keyCode keeps the two Numpad0 rows apart, as
                           // Numpad0_96 and Numpad0_45, and the row with an empty code and 69
                           // becomes _69.
                           std::string name = std::string(info.param.code) + "_" +
                                              std::to_string(info.param.key_code);
                           // The cast matters because isalnum is undefined for a negative char
                           // other than EOF.
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(DomKeyChar, IsWhatTheKeyTypesOrItsControlCharacter) {
  using emu::web::typed_char;
  // The third argument is Ctrl, which turns a into 0x01, its place in the alphabet. Enter, Escape
  // and Backspace have control characters of their own, while a key name such as ArrowUp is no
  // text and gives 0.
  EXPECT_EQ(typed_char("a", 'A', false), 'a');
  EXPECT_EQ(typed_char("#", '3', false), '#');
  EXPECT_EQ(typed_char("a", 'A', true), 0x01);
  EXPECT_EQ(typed_char("Enter", VK_RETURN, false), '\r');
  EXPECT_EQ(typed_char("Escape", VK_ESCAPE, false), 0x1b);
  EXPECT_EQ(typed_char("Backspace", VK_BACK, false), 0x08);
  EXPECT_EQ(typed_char("ArrowUp", VK_UP, false), 0);
  EXPECT_EQ(typed_char("\xc3\xa9", 'E', false), 0);  // é: no ASCII character
}

// A key event, by its code, with the key it types.
KeyEvent event(const char* code, bool down, const char* key = "") {
  // Modifier and lock flags keep their defaults; a test that needs one sets it on the result,
  // since the browser reports them apart from the key.
  KeyEvent e;
  e.code = code;
  e.key = key;
  e.down = down;
  return e;
}

// Each record as the toolkit reads it: +code pressed, -code released.
constexpr auto codes = key_codes;

TEST(WebKeyboard, AHeldKeyIsItsPressesAndOneRelease) {
  WebKeyboard keyboard;
  Records out;
  // Repeats of a held key arrive as further presses, and each gives a record of its own.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(keyboard.key(event("ArrowLeft", true), out));
  EXPECT_TRUE(keyboard.key(event("ArrowLeft", false), out));
  // A second release of a key that is up already is no key.
  EXPECT_FALSE(keyboard.key(event("ArrowLeft", false), out));
  EXPECT_EQ(codes(out), (std::vector<int>{VK_LEFT, VK_LEFT, VK_LEFT, -VK_LEFT}));
}

TEST(WebKeyboard, ShiftAndThreeGoDownAndUpAsTheirKeys) {
  WebKeyboard keyboard;
  Records out;
  // The event counts Shift as held in its own key-down and as up in its own key-up, so the flag is
  // set here and cleared before the release.
  KeyEvent shift = event("ShiftLeft", true, "Shift");
  shift.shift = true;
  keyboard.key(shift, out);
  KeyEvent three = event("Digit3", true, "#");
  three.shift = true;
  keyboard.key(three, out);
  shift.down = false;
  shift.shift = false;
  keyboard.key(shift, out);
  // Released after Shift, the key now types 3 instead of #, yet its virtual key is '3' both times,
  // so press and release still match.
  keyboard.key(event("Digit3", false, "3"), out);
  EXPECT_EQ(codes(out), (std::vector<int>{VK_SHIFT, '3', -VK_SHIFT, -'3'}));
  EXPECT_EQ(out[0].Event.KeyEvent.dwControlKeyState, SHIFT_PRESSED);
  EXPECT_EQ(out[1].Event.KeyEvent.dwControlKeyState, SHIFT_PRESSED);
  EXPECT_EQ(out[1].Event.KeyEvent.uChar.AsciiChar, '#');
  EXPECT_EQ(out[2].Event.KeyEvent.dwControlKeyState, 0u);
  EXPECT_EQ(out[3].Event.KeyEvent.uChar.AsciiChar, '3');
}

TEST(WebKeyboard, TheStateSaysWhichCtrlAndAltAreHeld) {
  // An event tells just that some Ctrl or Alt is down; the side comes from the modifier presses
  // the keyboard saw before. held lists those presses, while ctrl and alt are what the KeyE event
  // itself says.
  struct Case {
    std::vector<const char*> held;
    bool ctrl, alt;
    DWORD state;
  };
  const Case cases[] = {
      {{"ControlLeft"}, true, false, LEFT_CTRL_PRESSED},
      {{"ControlRight"}, true, false, RIGHT_CTRL_PRESSED},
      {{"ControlLeft", "ControlRight"}, true, false, LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED},
      {{"AltRight"}, false, true, RIGHT_ALT_PRESSED},
      {{"ControlLeft", "AltRight"}, true, true, LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED},
      // Held before the page had the keys: the event's word, on the left.
      {{}, true, true, LEFT_CTRL_PRESSED | LEFT_ALT_PRESSED},
  };
  for (const Case& c : cases) {
    WebKeyboard keyboard;
    Records out;
    for (const char* code : c.held) keyboard.key(event(code, true), out);
    // Drops the modifiers' own records, leaving the one for KeyE to be looked at.
    out.clear();
    KeyEvent e = event("KeyE", true, "e");
    e.ctrl = c.ctrl;
    e.alt = c.alt;
    e.caps_lock = true;
    ASSERT_TRUE(keyboard.key(e, out));
    EXPECT_EQ(out.back().Event.KeyEvent.dwControlKeyState, c.state | CAPSLOCK_ON)
        << c.held.size() << " held";
  }
}

TEST(WebKeyboard, AnEnhancedKeySaysSo) {
  WebKeyboard keyboard;
  Records out;
  // ArrowUp is an enhanced key, unlike the keypad's 8 with Num Lock off, which gives the same
  // VK_UP; the flag in the record is what tells them apart.
  KeyEvent e = event("ArrowUp", true);
  e.num_lock = true;
  keyboard.key(e, out);
  EXPECT_EQ(out.back().Event.KeyEvent.dwControlKeyState, ENHANCED_KEY | NUMLOCK_ON);
}

TEST(WebKeyboard, LosingTheKeyboardLetsGoOfEveryHeldKeyLastFirst) {
  WebKeyboard keyboard;
  Records out;
  keyboard.key(event("ShiftLeft", true), out);
  keyboard.key(event("KeyE", true), out);
  keyboard.key(event("ArrowUp", true), out);
  keyboard.key(event("KeyE", false), out);
  out.clear();
  // ShiftLeft and ArrowUp are still down and come up in the reverse order of their presses; KeyE
  // was released before and gets no second release.
  keyboard.let_go(out);
  EXPECT_EQ(codes(out), (std::vector<int>{-VK_UP, -VK_SHIFT}));
  // Shift still held as the arrow comes up, nothing as Shift does.
  EXPECT_EQ(out[0].Event.KeyEvent.dwControlKeyState, SHIFT_PRESSED | ENHANCED_KEY);
  EXPECT_EQ(out[1].Event.KeyEvent.dwControlKeyState, 0u);
  // The browser's own key-ups that come later are no second release.
  out.clear();
  EXPECT_FALSE(keyboard.key(event("ArrowUp", false), out));
  EXPECT_FALSE(keyboard.key(event("ShiftLeft", false), out));
  // Nothing is held any more, so letting go again adds no record.
  keyboard.let_go(out);
  EXPECT_TRUE(out.empty());
}

TEST(WebKeyboard, KeysItDoesNotKnowAreLeftAlone) {
  WebKeyboard keyboard;
  Records out;
  // Fn maps to no virtual key, so neither its press nor its release makes a record.
  EXPECT_FALSE(keyboard.key(event("Fn", true), out));
  EXPECT_FALSE(keyboard.key(event("Fn", false), out));
  EXPECT_TRUE(out.empty());
}

TEST(WebKeyboard, ThePageTakesItsKeysFromTheBrowserButNotItsShortcuts) {
  struct Case {
    const char* code;
    bool ctrl, meta;
    bool taken;
  };
  // F5, F11 and F12 stay with the browser, as does KeyR with Ctrl or Meta, while Tab and F1 go to
  // the page. Fn is refused for another reason: it is no key the console delivers.
  const Case cases[] = {
      {"ArrowDown", false, false, true}, {"Space", false, false, true},
      {"KeyE", false, false, true},      {"Digit3", false, false, true},
      {"Tab", false, false, true},       {"F1", false, false, true},
      {"F5", false, false, false},       {"F11", false, false, false},
      {"F12", false, false, false},      {"KeyR", true, false, false},
      {"KeyR", false, true, false},      {"Fn", false, false, false},
  };
  for (const Case& c : cases) {
    KeyEvent e = event(c.code, true);
    e.ctrl = c.ctrl;
    e.meta = c.meta;
    EXPECT_EQ(WebKeyboard::takes_from_browser(e), c.taken) << c.code;
  }
}

}  // namespace
