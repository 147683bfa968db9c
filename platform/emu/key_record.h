// A key event as the console queues it: one record of one key going down or
// up, with the character it types and the modifiers' state. Both frontends
// make their keys' records here.
#pragma once

#include <cstdint>

#include "api.h"

namespace emu {

inline INPUT_RECORD key_record(bool down, std::uint16_t vk, char ch, DWORD state) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  r.Event.KeyEvent.uChar.UnicodeChar = static_cast<unsigned char>(ch);
  r.Event.KeyEvent.dwControlKeyState = state;
  return r;
}

}  // namespace emu
