#include "key_map.h"

#include "emu/virtual_keys.h"

namespace emu::terminal {
namespace {

constexpr Key plain(std::uint16_t vk, char ch = 0) { return Key{vk, ch, 0, false}; }
constexpr Key enhanced(std::uint16_t vk, char ch = 0) { return Key{vk, ch, 0, true}; }
constexpr Key fkey(int n) { return plain(static_cast<std::uint16_t>(VK_F1 + n - 1)); }

// The keys of the US layout that type punctuation: the character typed
// without Shift, the one typed with it, and the key's code.
struct Punctuation {
  char base;
  char shifted;
  std::uint16_t vk;
};

constexpr Punctuation kPunctuation[] = {
    {'1', '!', '1'},          {'2', '@', '2'},          {'3', '#', '3'},
    {'4', '$', '4'},          {'5', '%', '5'},          {'6', '^', '6'},
    {'7', '&', '7'},          {'8', '*', '8'},          {'9', '(', '9'},
    {'0', ')', '0'},          {';', ':', VK_OEM_1},     {'=', '+', VK_OEM_PLUS},
    {',', '<', VK_OEM_COMMA}, {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD},
    {'/', '?', VK_OEM_2},     {'`', '~', VK_OEM_3},     {'[', '{', VK_OEM_4},
    {'\\', '|', VK_OEM_5},    {']', '}', VK_OEM_6},     {'\'', '"', VK_OEM_7},
};

// The kitty keyboard protocol's numbers of single keys, beside the
// printable characters and the runs of the keypad's digits and F13 to F24
// (see key_for_kitty).
struct KittyKey {
  std::uint32_t number;
  Key key;
};

constexpr KittyKey kKittyKeys[] = {
    {9, plain(VK_TAB, '\t')},
    {13, plain(VK_RETURN, '\r')},
    {27, plain(VK_ESCAPE, 0x1b)},
    {8, plain(VK_BACK, 0x08)},
    {127, plain(VK_BACK, 0x08)},
    // The protocol's numbers for keys that type no text.
    {57358, plain(VK_CAPITAL)},
    {57359, plain(VK_SCROLL)},
    {57360, enhanced(VK_NUMLOCK)},
    {57361, enhanced(VK_SNAPSHOT)},
    {57362, plain(VK_PAUSE)},
    {57363, enhanced(VK_APPS)},
    {57409, plain(VK_DECIMAL, '.')},
    {57410, enhanced(VK_DIVIDE, '/')},
    {57411, plain(VK_MULTIPLY, '*')},
    {57412, plain(VK_SUBTRACT, '-')},
    {57413, plain(VK_ADD, '+')},
    {57414, enhanced(VK_RETURN, '\r')},
    {57415, plain(VK_OEM_PLUS, '=')},
    {57416, plain(VK_SEPARATOR)},
    // The keypad's navigation keys with Num Lock off.
    {57417, plain(VK_LEFT)},
    {57418, plain(VK_RIGHT)},
    {57419, plain(VK_UP)},
    {57420, plain(VK_DOWN)},
    {57421, plain(VK_PRIOR)},
    {57422, plain(VK_NEXT)},
    {57423, plain(VK_HOME)},
    {57424, plain(VK_END)},
    {57425, plain(VK_INSERT)},
    {57426, plain(VK_DELETE)},
    {57427, plain(VK_CLEAR)},
    // Modifier keys on either side give one code, as on Windows.
    {57441, plain(VK_SHIFT)},
    {57447, plain(VK_SHIFT)},
    {57442, plain(VK_CONTROL)},
    {57448, enhanced(VK_CONTROL)},
    {57443, plain(VK_MENU)},
    {57449, enhanced(VK_MENU)},
    {57444, enhanced(VK_LWIN)},
    {57450, enhanced(VK_RWIN)},
};

// The keys of CSI and SS3 sequences that end in a letter, other than the
// keypad's digits; some come in SS3 form alone (the keypad in application
// mode).
struct FinalKey {
  char final_byte;
  bool ss3_only;
  Key key;
};

constexpr FinalKey kFinalKeys[] = {
    {'A', false, enhanced(VK_UP)},
    {'B', false, enhanced(VK_DOWN)},
    {'C', false, enhanced(VK_RIGHT)},
    {'D', false, enhanced(VK_LEFT)},
    {'H', false, enhanced(VK_HOME)},
    {'F', false, enhanced(VK_END)},
    {'E', false, plain(VK_CLEAR)},  // the keypad's 5 with Num Lock off, in xterm
    {'G', false, plain(VK_CLEAR)},  // and in the Linux console
    {'P', false, fkey(1)},
    {'Q', false, fkey(2)},
    {'R', false, fkey(3)},
    {'S', false, fkey(4)},
    {'Z', false, Key{VK_TAB, '\t', kShift, false}},
    {'M', true, enhanced(VK_RETURN, '\r')},
    {'j', true, plain(VK_MULTIPLY, '*')},
    {'k', true, plain(VK_ADD, '+')},
    {'l', true, plain(VK_SEPARATOR, ',')},
    {'m', true, plain(VK_SUBTRACT, '-')},
    {'n', true, plain(VK_DECIMAL, '.')},
    {'o', true, enhanced(VK_DIVIDE, '/')},
    {'X', true, plain(VK_OEM_PLUS, '=')},
};

// A printable character (space to '~') as the key that types it.
Key key_for_printable(char c) {
  if (c == ' ') return plain(VK_SPACE, ' ');
  if (c >= 'a' && c <= 'z') return plain(static_cast<std::uint16_t>(c - 'a' + 'A'), c);
  if (c >= 'A' && c <= 'Z')
    return Key{static_cast<std::uint16_t>(c), static_cast<char>(c - 'A' + 'a'), kShift, false};
  for (const Punctuation& p : kPunctuation) {
    if (c == p.base) return plain(p.vk, p.base);
    if (c == p.shifted) return Key{p.vk, p.base, kShift, false};
  }
  return {};
}

}  // namespace

Key key_for_byte(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n':
      return plain(VK_RETURN, '\r');
    case '\t':
      return plain(VK_TAB, '\t');
    case 0x7f:
    case 0x08:
      return plain(VK_BACK, 0x08);
    case 0x00:  // Ctrl+Space
      return Key{VK_SPACE, ' ', kCtrl, false};
    case 0x1c:
      return Key{VK_OEM_5, '\\', kCtrl, false};
    case 0x1d:
      return Key{VK_OEM_6, ']', kCtrl, false};
    case 0x1e:  // Ctrl+^, Shift+6 on this layout
      return Key{'6', '6', kCtrl | kShift, false};
    case 0x1f:  // Ctrl+_, Shift+- on this layout
      return Key{VK_OEM_MINUS, '-', kCtrl | kShift, false};
    default:
      break;
  }
  if (byte >= 1 && byte <= 26)
    return Key{static_cast<std::uint16_t>('A' + byte - 1), static_cast<char>('a' + byte - 1), kCtrl,
               false};
  if (byte >= 0x20 && byte < 0x7f) return key_for_printable(static_cast<char>(byte));
  return {};
}

Key key_for_kitty(std::uint32_t n) {
  if (n >= 0x20 && n < 0x7f) {
    // The kitty protocol names a key by its unshifted character; the xterm
    // form CSI 27;mods;char ~ by the shifted one, with Shift among the
    // modifiers as well. Both come to the same key.
    return key_for_printable(static_cast<char>(n));
  }
  if (n >= 57399 && n <= 57408)
    return plain(static_cast<std::uint16_t>(VK_NUMPAD0 + (n - 57399)),
                 static_cast<char>('0' + (n - 57399)));
  if (n >= 57376 && n <= 57387) return plain(static_cast<std::uint16_t>(VK_F13 + (n - 57376)));
  for (const KittyKey& k : kKittyKeys)
    if (k.number == n) return k.key;
  // Media keys, Hyper, Meta, the ISO level shifts and every character
  // beyond ASCII: no key of the US layout (see the decoder on text).
  return {};
}

Key key_for_tilde(std::uint32_t n) {
  switch (n) {
    case 1:
    case 7:
      return enhanced(VK_HOME);
    case 2:
      return enhanced(VK_INSERT);
    case 3:
      return enhanced(VK_DELETE);
    case 4:
    case 8:
      return enhanced(VK_END);
    case 5:
      return enhanced(VK_PRIOR);
    case 6:
      return enhanced(VK_NEXT);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return fkey(static_cast<int>(n) - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return fkey(static_cast<int>(n) - 11);
    case 23:
    case 24:
      return fkey(static_cast<int>(n) - 12);
    case 57427:  // keypad 5 with Num Lock off
      return plain(VK_CLEAR);
    default:
      return {};
  }
}

Key key_for_final(char f, bool ss3) {
  // The keypad's digits in application mode.
  if (ss3 && f >= 'p' && f <= 'y')
    return plain(static_cast<std::uint16_t>(VK_NUMPAD0 + (f - 'p')), static_cast<char>(f - 0x40));
  for (const FinalKey& k : kFinalKeys)
    if (k.final_byte == f && (ss3 || !k.ss3_only)) return k.key;
  return {};
}

Key key_for_editing(char f, std::string_view parameters) {
  if (f == 'P' && parameters.empty()) return enhanced(VK_DELETE);
  if (f == 'h' && parameters == "4") return enhanced(VK_INSERT);
  return {};
}

char typed_char(const Key& key, unsigned mods) {
  const char c = key.ch;
  if (c >= 'a' && c <= 'z') {
    if (mods & kCtrl) return static_cast<char>(c - 'a' + 1);
    const bool upper = ((mods & kShift) != 0) != ((mods & kCapsLock) != 0);
    return upper ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (mods & kShift) {
    for (const Punctuation& p : kPunctuation)
      if (c == p.base) return p.shifted;
  }
  return c;
}

unsigned char legacy_byte(const Key& key, unsigned mods) {
  const unsigned held = mods & (kShift | kAlt | kCtrl | kSuper);
  if (held == kCtrl) {
    // The control characters of the letters and of the keys beside them.
    const char c = key.ch;
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 1);
    if (c == '[') return 0x1B;
    if (c == '\\') return 0x1C;
    if (c == ']') return 0x1D;
    if (c == '6') return 0x1E;
    if (c == '-' || c == '/') return 0x1F;
    return 0;
  }
  if ((held & ~kShift) != 0) return 0;
  return static_cast<unsigned char>(typed_char(key, mods));
}

}  // namespace emu::terminal
