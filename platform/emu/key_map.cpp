/*
 * Turns the bytes and numbers a terminal sends into keys of the US layout, and a key with its
 * modifiers back into the character it types. KeyDecoder calls one lookup per input form: a single
 * byte, a kitty or xterm character number, the number before '~', or the final letter of a
 * sequence. The result holds the unshifted character and the modifiers the input itself implies;
 * the decoder adds the reported ones and hands the sum to typed_char. A vk of 0 means no key, and
 * the decoder then delivers nothing. No state is kept between calls.
 */
#include "key_map.h"

namespace emu {
namespace {

// Virtual-key codes, as Windows numbers them.
constexpr std::uint16_t kVkBack = 8;
constexpr std::uint16_t kVkTab = 9;
constexpr std::uint16_t kVkClear = 12;
constexpr std::uint16_t kVkReturn = 13;
constexpr std::uint16_t kVkShift = 16;
constexpr std::uint16_t kVkControl = 17;
constexpr std::uint16_t kVkMenu = 18;  // Alt
constexpr std::uint16_t kVkPause = 19;
constexpr std::uint16_t kVkCapital = 20;
constexpr std::uint16_t kVkEscape = 27;
constexpr std::uint16_t kVkSpace = 32;
constexpr std::uint16_t kVkPrior = 33;
constexpr std::uint16_t kVkNext = 34;
constexpr std::uint16_t kVkEnd = 35;
constexpr std::uint16_t kVkHome = 36;
constexpr std::uint16_t kVkLeft = 37;
constexpr std::uint16_t kVkUp = 38;
constexpr std::uint16_t kVkRight = 39;
constexpr std::uint16_t kVkDown = 40;
constexpr std::uint16_t kVkSnapshot = 44;
constexpr std::uint16_t kVkInsert = 45;
constexpr std::uint16_t kVkDelete = 46;
constexpr std::uint16_t kVkLWin = 91;
constexpr std::uint16_t kVkRWin = 92;
constexpr std::uint16_t kVkApps = 93;
constexpr std::uint16_t kVkNumpad0 = 96;
constexpr std::uint16_t kVkMultiply = 106;
constexpr std::uint16_t kVkAdd = 107;
constexpr std::uint16_t kVkSeparator = 108;
constexpr std::uint16_t kVkSubtract = 109;
constexpr std::uint16_t kVkDecimal = 110;
constexpr std::uint16_t kVkDivide = 111;
constexpr std::uint16_t kVkF1 = 112;
constexpr std::uint16_t kVkF13 = 124;
constexpr std::uint16_t kVkNumLock = 144;
constexpr std::uint16_t kVkScroll = 145;
constexpr std::uint16_t kVkOemPlus = 187;  // '=' and '+'

Key plain(std::uint16_t vk, char ch = 0) { return Key{vk, ch, 0, false}; }
// The flag becomes ENHANCED_KEY in the event, which on Windows tells the separate arrow and
// editing keys from the keypad keys that share their codes.
Key enhanced(std::uint16_t vk, char ch = 0) { return Key{vk, ch, 0, true}; }
// Counts from 1 and relies on the codes being consecutive: fkey(5) is 112 + 5 - 1 = 116.
Key fkey(int n) { return plain(static_cast<std::uint16_t>(kVkF1 + n - 1)); }

// The keys of the US layout that type punctuation: the character typed
// without Shift, the one typed with it, and the key's code.
struct Punctuation {
  char base;
  char shifted;
  std::uint16_t vk;
};

// Read in both directions: key_for_printable goes from either character to the key, typed_char
// from the base to the shifted one. Each character stands here once, so the first match is the
// only one. Digit keys use their own ASCII value as the code.
constexpr Punctuation kPunctuation[] = {
    {'1', '!', '1'},  {'2', '@', '2'}, {'3', '#', '3'}, {'4', '$', '4'},  {'5', '%', '5'},
    {'6', '^', '6'},  {'7', '&', '7'}, {'8', '*', '8'}, {'9', '(', '9'},  {'0', ')', '0'},
    {';', ':', 186},  {'=', '+', 187}, {',', '<', 188}, {'-', '_', 189},  {'.', '>', 190},
    {'/', '?', 191},  {'`', '~', 192}, {'[', '{', 219}, {'\\', '|', 220}, {']', '}', 221},
    {'\'', '"', 222},
};

// A printable character (space to '~') as the key that types it.
Key key_for_printable(char c) {
  if (c == ' ') return plain(kVkSpace, ' ');
  if (c >= 'a' && c <= 'z') return plain(static_cast<std::uint16_t>(c - 'a' + 'A'), c);
  // A capital implies Shift: 'A' becomes code 65 with character 'a' and kShift, and typed_char
  // later makes it 'A' again.
  if (c >= 'A' && c <= 'Z')
    return Key{static_cast<std::uint16_t>(c), static_cast<char>(c - 'A' + 'a'), kShift, false};
  for (const Punctuation& p : kPunctuation) {
    if (c == p.base) return plain(p.vk, p.base);
    if (c == p.shifted) return Key{p.vk, p.base, kShift, false};
  }
  // Letters, space and the table cover space to '~' completely, so only a character outside that
  // range ends here.
  return {};
}

}  // namespace

Key key_for_byte(unsigned char byte) {
  // These cases must come before the range of Ctrl+letter below, since Backspace (8), Tab (9),
  // line feed (10) and Enter (13) lie within 1 to 26 and would otherwise come out as Ctrl+H, I, J
  // and M.
  switch (byte) {
    case '\r':
    case '\n':
      return plain(kVkReturn, '\r');
    case '\t':
      return plain(kVkTab, '\t');
    case 0x7f:
    case 0x08:
      return plain(kVkBack, 0x08);
    case 0x00:  // Ctrl+Space
      return Key{kVkSpace, ' ', kCtrl, false};
    case 0x1c:
      return Key{220, '\\', kCtrl, false};
    case 0x1d:
      return Key{221, ']', kCtrl, false};
    case 0x1e:  // Ctrl+^, Shift+6 on this layout
      return Key{'6', '6', kCtrl | kShift, false};
    case 0x1f:  // Ctrl+_, Shift+- on this layout
      return Key{189, '-', kCtrl | kShift, false};
    default:
      break;
  }
  // Control bytes count from the letter A: byte 3 gives code 'C', character 'c' and kCtrl. ESC
  // (27) is just past the range and gives no key; the decoder handles it before calling here.
  if (byte >= 1 && byte <= 26)
    return Key{static_cast<std::uint16_t>('A' + byte - 1), static_cast<char>('a' + byte - 1), kCtrl,
               false};
  if (byte >= 0x20 && byte < 0x7f) return key_for_printable(static_cast<char>(byte));
  return {};
}

Key key_for_kitty(std::uint32_t n) {
  switch (n) {
    case 9:
      return plain(kVkTab, '\t');
    case 13:
      return plain(kVkReturn, '\r');
    case 27:
      return plain(kVkEscape, 0x1b);
    case 8:
    case 127:
      return plain(kVkBack, 0x08);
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
    return plain(static_cast<std::uint16_t>(kVkNumpad0 + (n - 57399)),
                 static_cast<char>('0' + (n - 57399)));
  // F13 to F24 are consecutive in both numberings: 57387 gives 124 + 11 = 135.
  if (n >= 57376 && n <= 57387) return plain(static_cast<std::uint16_t>(kVkF13 + (n - 57376)));
  switch (n) {
    case 57358:
      return plain(kVkCapital);
    case 57359:
      return plain(kVkScroll);
    case 57360:
      return enhanced(kVkNumLock);
    case 57361:
      return enhanced(kVkSnapshot);
    case 57362:
      return plain(kVkPause);
    case 57363:
      return enhanced(kVkApps);
    case 57409:
      return plain(kVkDecimal, '.');
    case 57410:
      return enhanced(kVkDivide, '/');
    case 57411:
      return plain(kVkMultiply, '*');
    case 57412:
      return plain(kVkSubtract, '-');
    case 57413:
      return plain(kVkAdd, '+');
    case 57414:
      // Same code and character as the main Enter; only the enhanced flag tells the two apart.
      return enhanced(kVkReturn, '\r');
    case 57415:
      return plain(kVkOemPlus, '=');
    case 57416:
      return plain(kVkSeparator);
    // The keypad's navigation keys with Num Lock off.
    case 57417:
      // Left plain, unlike the same keys in key_for_tilde and key_for_final, so that the event
      // still shows they came from the keypad.
      return plain(kVkLeft);
    case 57418:
      return plain(kVkRight);
    case 57419:
      return plain(kVkUp);
    case 57420:
      return plain(kVkDown);
    case 57421:
      return plain(kVkPrior);
    case 57422:
      return plain(kVkNext);
    case 57423:
      return plain(kVkHome);
    case 57424:
      return plain(kVkEnd);
    case 57425:
      return plain(kVkInsert);
    case 57426:
      return plain(kVkDelete);
    case 57427:
      return plain(kVkClear);
    // Modifier keys on either side give one code, as on Windows.
    case 57441:
    case 57447:
      return plain(kVkShift);
    case 57442:
      return plain(kVkControl);
    case 57448:
      // The right Control and Alt differ from the left ones only by this flag, while the two
      // Windows keys have codes of their own.
      return enhanced(kVkControl);
    case 57443:
      return plain(kVkMenu);
    case 57449:
      return enhanced(kVkMenu);
    case 57444:
      return enhanced(kVkLWin);
    case 57450:
      return enhanced(kVkRWin);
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
      return enhanced(kVkHome);
    case 2:
      return enhanced(kVkInsert);
    case 3:
      return enhanced(kVkDelete);
    case 4:
    case 8:
      return enhanced(kVkEnd);
    case 5:
      return enhanced(kVkPrior);
    case 6:
      return enhanced(kVkNext);
    case 11:
    // The numbers skip 16 and 22, so each run of function keys needs its own offset: 15 is F5, 17
    // is F6, 21 is F10 and 23 is F11.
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
      return plain(kVkClear);
    default:
      return {};
  }
}

Key key_for_final(char f, bool ss3) {
  switch (f) {
    case 'A':
      return enhanced(kVkUp);
    case 'B':
      return enhanced(kVkDown);
    case 'C':
      return enhanced(kVkRight);
    case 'D':
      return enhanced(kVkLeft);
    case 'H':
      return enhanced(kVkHome);
    case 'F':
      return enhanced(kVkEnd);
    case 'E':
      return plain(kVkClear);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return fkey(f - 'P' + 1);
    // Shift+Tab has a letter of its own, so Shift comes from here even when the sequence carries
    // no modifier parameter.
    case 'Z':
      return Key{kVkTab, '\t', kShift, false};
    default:
      break;
  }
  // The letters below are keys only after ESC O; after ESC [ they give none.
  if (!ss3) return {};
  // The keypad in application mode.
  if (f >= 'p' && f <= 'y')
    return plain(static_cast<std::uint16_t>(kVkNumpad0 + (f - 'p')), static_cast<char>(f - 0x40));
  switch (f) {
    case 'M':
      return enhanced(kVkReturn, '\r');
    case 'j':
      return plain(kVkMultiply, '*');
    case 'k':
      return plain(kVkAdd, '+');
    case 'l':
      return plain(kVkSeparator, ',');
    case 'm':
      return plain(kVkSubtract, '-');
    case 'n':
      return plain(kVkDecimal, '.');
    case 'o':
      return enhanced(kVkDivide, '/');
    case 'X':
      return plain(kVkOemPlus, '=');
    default:
      return {};
  }
}

char typed_char(const Key& key, unsigned mods) {
  const char c = key.ch;
  if (c >= 'a' && c <= 'z') {
    // Tested before Shift and Caps Lock, so Ctrl+C and Ctrl+Shift+C both type character 3.
    if (mods & kCtrl) return static_cast<char>(c - 'a' + 1);
    // Shift and Caps Lock cancel each other: either one alone gives 'A', both together give 'a'.
    const bool upper = ((mods & kShift) != 0) != ((mods & kCapsLock) != 0);
    return upper ? static_cast<char>(c - 'a' + 'A') : c;
  }
  // Caps Lock has no effect outside the letters. A character that is no base in the table, such as
  // Enter, space or the keypad's '*', stays as it is with Shift, and 0 stays 0 for keys that type
  // nothing.
  if (mods & kShift) {
    for (const Punctuation& p : kPunctuation)
      if (c == p.base) return p.shifted;
  }
  return c;
}

}  // namespace emu
