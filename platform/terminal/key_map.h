// Which key a terminal means: the tables from the bytes and numbers that
// terminals send to Windows virtual-key codes, for a US keyboard layout.
// Pure lookups; the decoder decides when each applies.
#pragma once

#include <cstdint>
#include <string_view>

namespace emu::terminal {

// Modifier bits as terminals encode them (the modifier parameter minus one).
enum Modifier : unsigned {
  kShift = 1,
  kAlt = 2,
  kCtrl = 4,
  kSuper = 8,
  kCapsLock = 64,
  kNumLock = 128,
};

// A key: its virtual-key code (0: not a key we deliver), the character it
// types with no modifier held (0 for none), the modifiers a single byte
// implies (Shift for 'A', Ctrl for 0x01), and whether Windows flags it as an
// enhanced key (the navigation block, keypad Enter and divide).
struct Key {
  std::uint16_t vk = 0;
  char ch = 0;
  unsigned mods = 0;
  bool enhanced = false;
};

// A byte typed on its own in 0..127, other than ESC.
Key key_for_byte(unsigned char byte);

// The key a kitty keyboard protocol key number names (`CSI number u`).
Key key_for_kitty(std::uint32_t number);

// The key of `CSI number ~`.
Key key_for_tilde(std::uint32_t number);

// The key of a CSI or SS3 sequence ending in a letter (arrows, Home, End,
// F1 to F4, the keypad's centre, and the keypad's SS3 forms).
Key key_for_final(char final_byte, bool ss3);

// The key of an editing function that a terminal sends for a key, with its
// parameter bytes exactly as they came: st, with the keypad in its numeric
// mode, sends CSI P (delete a character) for Delete and CSI 4 h (insert
// mode) for Insert. No key where the sequence is none of these.
Key key_for_editing(char final_byte, std::string_view parameters);

// The character a key types with the given modifiers held (US layout).
char typed_char(const Key& key, unsigned mods);

// The byte a legacy terminal sends for the key with the given modifiers
// (Ctrl+C: 0x03, Ctrl+\: 0x1C, q: 'q'); 0 for a key that sends no single
// byte, or one with Alt or Super held.
unsigned char legacy_byte(const Key& key, unsigned mods);

}  // namespace emu::terminal
