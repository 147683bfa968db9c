/*
 * Maps a browser key event to a Windows virtual key by trying the most specific reading first: the
 * regular code patterns, then the keypad, then the table, and last the browser's key code. The
 * order matters, because the keypad's point is in the table too and must be tested for navigation
 * before that. A second function works out the character from the virtual key found here and the
 * browser's key text. Nothing is kept between calls, so knowing which keys are down is left to the
 * caller.
 */
#include "dom_keys.h"

#include "emu/virtual_keys.h"

namespace emu::web {
namespace {

struct Named {
  std::string_view code;
  std::uint16_t vk;
  bool enhanced;
};

// Every code but the letters, the digits and the function keys, which
// follow a pattern.
constexpr Named kNamed[] = {
    {"Escape", VK_ESCAPE, false},
    {"Enter", VK_RETURN, false},
    {"Tab", VK_TAB, false},
    {"Backspace", VK_BACK, false},
    {"Space", VK_SPACE, false},
    {"ArrowUp", VK_UP, true},
    {"ArrowDown", VK_DOWN, true},
    {"ArrowLeft", VK_LEFT, true},
    {"ArrowRight", VK_RIGHT, true},
    {"Insert", VK_INSERT, true},
    {"Delete", VK_DELETE, true},
    {"Home", VK_HOME, true},
    {"End", VK_END, true},
    {"PageUp", VK_PRIOR, true},
    {"PageDown", VK_NEXT, true},
    {"ShiftLeft", VK_SHIFT, false},
    {"ShiftRight", VK_SHIFT, false},
    {"ControlLeft", VK_CONTROL, false},
    {"ControlRight", VK_CONTROL, true},
    {"AltLeft", VK_MENU, false},
    {"AltRight", VK_MENU, true},
    {"MetaLeft", VK_LWIN, true},
    {"MetaRight", VK_RWIN, true},
    {"ContextMenu", VK_APPS, true},
    {"CapsLock", VK_CAPITAL, false},
    {"NumLock", VK_NUMLOCK, true},
    {"ScrollLock", VK_SCROLL, false},
    {"Pause", VK_PAUSE, false},
    {"PrintScreen", VK_SNAPSHOT, true},
    {"NumpadEnter", VK_RETURN, true},
    {"NumpadDivide", VK_DIVIDE, true},
    {"NumpadMultiply", VK_MULTIPLY, false},
    {"NumpadSubtract", VK_SUBTRACT, false},
    {"NumpadAdd", VK_ADD, false},
    {"NumpadDecimal", VK_DECIMAL, false},
    {"Semicolon", VK_OEM_1, false},
    {"Equal", VK_OEM_PLUS, false},
    {"Comma", VK_OEM_COMMA, false},
    {"Minus", VK_OEM_MINUS, false},
    {"Period", VK_OEM_PERIOD, false},
    {"Slash", VK_OEM_2, false},
    {"Backquote", VK_OEM_3, false},
    {"BracketLeft", VK_OEM_4, false},
    {"Backslash", VK_OEM_5, false},
    {"BracketRight", VK_OEM_6, false},
    {"Quote", VK_OEM_7, false},
};

// substr clamps to the length of s, so a text shorter than the prefix compares unequal instead of
// reading past its end.
bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The number after a prefix, when the rest is one or two digits.
int number_after(std::string_view code, std::string_view prefix) {
  // -1 stands for no match, since 0 is a real result: "Numpad0" gives 0, while "NumpadAdd" gives
  // -1 because three characters follow the prefix.
  if (!starts_with(code, prefix)) return -1;
  const std::string_view digits = code.substr(prefix.size());
  if (digits.empty() || digits.size() > 2) return -1;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The keys the keypad's digits and point type with Num Lock off, which the
// browser reports in keyCode (Windows gives them without ENHANCED_KEY, as
// the keypad's own).
bool keypad_navigation(int key_code) {
  switch (key_code) {
    case VK_CLEAR:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
      return true;
    default:
      return false;
  }
}

}  // namespace

DomKey dom_key(std::string_view code, int key_code) {
  // Windows numbers letters and digits by their ASCII codes, so the last character is the virtual
  // key itself: "KeyQ" gives 0x51. The length is tested first, which keeps the index in range.
  if (code.size() == 4 && starts_with(code, "Key") && code[3] >= 'A' && code[3] <= 'Z')
    return {static_cast<std::uint16_t>(code[3]), false};
  if (code.size() == 6 && starts_with(code, "Digit") && code[5] >= '0' && code[5] <= '9')
    return {static_cast<std::uint16_t>(code[5]), false};
  const int f = number_after(code, "F");
  // VK_F1 to VK_F24 are consecutive, so "F5" gives VK_F1 + 4. "F0" and "F25" fall outside the
  // range and match nothing further down.
  if (f >= 1 && f <= 24) return {static_cast<std::uint16_t>(VK_F1 + f - 1), false};
  const bool keypad_digit = number_after(code, "Numpad") >= 0;
  if (keypad_digit || code == "NumpadDecimal") {
    // With Num Lock off, "Numpad7" arrives with the key code of Home and becomes VK_HOME, not
    // enhanced, which tells it from the separate Home key. With Num Lock on the test fails and the
    // digit gives VK_NUMPAD0 + 7.
    if (keypad_navigation(key_code)) return {static_cast<std::uint16_t>(key_code), false};
    if (keypad_digit) {
      const int n = number_after(code, "Numpad");
      if (n <= 9) return {static_cast<std::uint16_t>(VK_NUMPAD0 + n), false};
      return {};
    }
  }
  for (const Named& named : kNamed)
    if (named.code == code) return {named.vk, named.enhanced};
  // A code we do not know (or none, as some on-screen keyboards send): the
  // browser's keyCode, which uses the Windows numbers for the keys it has.
  if (code.empty() || code == "Unidentified") {
    // Letters and digits share their codes with ASCII here as well, so character ranges can test
    // the key code directly.
    if ((key_code >= 'A' && key_code <= 'Z') || (key_code >= '0' && key_code <= '9') ||
        key_code == VK_SPACE || key_code == VK_RETURN || key_code == VK_ESCAPE ||
        key_code == VK_TAB || key_code == VK_BACK)
      return {static_cast<std::uint16_t>(key_code), false};
    // VK_PRIOR to VK_DOWN is an unbroken range of eight: the paging keys, End, Home and the
    // arrows. With no code to place them on the keypad, they count as the separate, enhanced keys.
    if (key_code >= VK_PRIOR && key_code <= VK_DOWN)
      return {static_cast<std::uint16_t>(key_code), true};
  }
  return {};
}

// Ctrl with a letter comes first because the browser still reports the plain letter as the key
// text: Ctrl+C has vk 0x43 and gives 3. The named keys are chosen by vk, since their text is a
// word such as "Enter" and would fail the one-character test below.
char typed_char(std::string_view key, std::uint16_t vk, bool ctrl) {
  if (ctrl && vk >= 'A' && vk <= 'Z') return static_cast<char>(vk - 'A' + 1);
  switch (vk) {
    case VK_RETURN:
      return '\r';
    case VK_TAB:
      return '\t';
    case VK_BACK:
      return 0x08;
    case VK_ESCAPE:
      return 0x1b;
    default:
      break;
  }
  // A character outside ASCII takes two or more bytes in UTF-8, so the length test turns it away
  // and it gives 0.
  if (key.size() == 1 && key[0] >= 0x20 && key[0] < 0x7f) return key[0];
  return 0;
}

}  // namespace emu::web
