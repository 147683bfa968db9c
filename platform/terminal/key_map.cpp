#include "key_map.h"

#include "emu/virtual_keys.h"

namespace emu {
namespace {

Key plain(std::uint16_t vk, char ch = 0) { return Key{vk, ch, 0, false}; }
Key enhanced(std::uint16_t vk, char ch = 0) { return Key{vk, ch, 0, true}; }
Key fkey(int n) { return plain(static_cast<std::uint16_t>(VK_F1 + n - 1)); }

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
  switch (n) {
    case 9:
      return plain(VK_TAB, '\t');
    case 13:
      return plain(VK_RETURN, '\r');
    case 27:
      return plain(VK_ESCAPE, 0x1b);
    case 8:
    case 127:
      return plain(VK_BACK, 0x08);
    default:
      break;
  }
  if (n >= 0x20 && n < 0x7f) {
    // The kitty protocol names a key by its unshifted character; the xterm
    // form CSI 27;mods;char ~ by the shifted one, with Shift among the
    // modifiers as well. Both come to the same key.
    return key_for_printable(static_cast<char>(n));
  }
  // The protocol's numbers for keys that type no text.
  if (n >= 57399 && n <= 57408)
    return plain(static_cast<std::uint16_t>(VK_NUMPAD0 + (n - 57399)),
                 static_cast<char>('0' + (n - 57399)));
  if (n >= 57376 && n <= 57387) return plain(static_cast<std::uint16_t>(VK_F13 + (n - 57376)));
  switch (n) {
    case 57358:
      return plain(VK_CAPITAL);
    case 57359:
      return plain(VK_SCROLL);
    case 57360:
      return enhanced(VK_NUMLOCK);
    case 57361:
      return enhanced(VK_SNAPSHOT);
    case 57362:
      return plain(VK_PAUSE);
    case 57363:
      return enhanced(VK_APPS);
    case 57409:
      return plain(VK_DECIMAL, '.');
    case 57410:
      return enhanced(VK_DIVIDE, '/');
    case 57411:
      return plain(VK_MULTIPLY, '*');
    case 57412:
      return plain(VK_SUBTRACT, '-');
    case 57413:
      return plain(VK_ADD, '+');
    case 57414:
      return enhanced(VK_RETURN, '\r');
    case 57415:
      return plain(VK_OEM_PLUS, '=');
    case 57416:
      return plain(VK_SEPARATOR);
    // The keypad's navigation keys with Num Lock off.
    case 57417:
      return plain(VK_LEFT);
    case 57418:
      return plain(VK_RIGHT);
    case 57419:
      return plain(VK_UP);
    case 57420:
      return plain(VK_DOWN);
    case 57421:
      return plain(VK_PRIOR);
    case 57422:
      return plain(VK_NEXT);
    case 57423:
      return plain(VK_HOME);
    case 57424:
      return plain(VK_END);
    case 57425:
      return plain(VK_INSERT);
    case 57426:
      return plain(VK_DELETE);
    case 57427:
      return plain(VK_CLEAR);
    // Modifier keys on either side give one code, as on Windows.
    case 57441:
    case 57447:
      return plain(VK_SHIFT);
    case 57442:
      return plain(VK_CONTROL);
    case 57448:
      return enhanced(VK_CONTROL);
    case 57443:
      return plain(VK_MENU);
    case 57449:
      return enhanced(VK_MENU);
    case 57444:
      return enhanced(VK_LWIN);
    case 57450:
      return enhanced(VK_RWIN);
    default:
      // Media keys, Hyper, Meta, the ISO level shifts and every character
      // beyond ASCII: no key of the US layout (see the decoder on text).
      return {};
  }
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
  switch (f) {
    case 'A':
      return enhanced(VK_UP);
    case 'B':
      return enhanced(VK_DOWN);
    case 'C':
      return enhanced(VK_RIGHT);
    case 'D':
      return enhanced(VK_LEFT);
    case 'H':
      return enhanced(VK_HOME);
    case 'F':
      return enhanced(VK_END);
    case 'E':  // the keypad's 5 with Num Lock off, in xterm
    case 'G':  // and in the Linux console
      return plain(VK_CLEAR);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return fkey(f - 'P' + 1);
    case 'Z':
      return Key{VK_TAB, '\t', kShift, false};
    default:
      break;
  }
  if (!ss3) return {};
  // The keypad in application mode.
  if (f >= 'p' && f <= 'y')
    return plain(static_cast<std::uint16_t>(VK_NUMPAD0 + (f - 'p')), static_cast<char>(f - 0x40));
  switch (f) {
    case 'M':
      return enhanced(VK_RETURN, '\r');
    case 'j':
      return plain(VK_MULTIPLY, '*');
    case 'k':
      return plain(VK_ADD, '+');
    case 'l':
      return plain(VK_SEPARATOR, ',');
    case 'm':
      return plain(VK_SUBTRACT, '-');
    case 'n':
      return plain(VK_DECIMAL, '.');
    case 'o':
      return enhanced(VK_DIVIDE, '/');
    case 'X':
      return plain(VK_OEM_PLUS, '=');
    default:
      return {};
  }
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

}  // namespace emu
