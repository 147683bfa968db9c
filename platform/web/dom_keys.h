// Which Windows key a browser's key event names. The key is taken from the
// event's `code` (the physical key, whatever the layout and the modifiers
// make it type) and, where the code leaves it open, from `keyCode`; never
// from `key`, which follows the modifiers (Shift+3 goes down as '#' and may
// come up as '3'). Punctuation keys get the US layout's codes, as the
// terminal frontend gives them.
#pragma once

#include <cstdint>
#include <string_view>

namespace emu::web {

struct DomKey {
  std::uint16_t vk = 0;   // 0: not a key the console delivers
  bool enhanced = false;  // Windows flags it ENHANCED_KEY
};

// The key of `KeyboardEvent.code`, with `KeyboardEvent.keyCode` for the
// keypad with Num Lock off and for codes the table does not know.
DomKey dom_key(std::string_view code, int key_code);

// The character a key event types, as the record's AsciiChar: `key` when it
// is one printable ASCII character, the control characters of Enter, Tab,
// Backspace and Escape, and Ctrl with a letter as its control code; 0 for
// none.
char typed_char(std::string_view key, std::uint16_t vk, bool ctrl);

}  // namespace emu::web
