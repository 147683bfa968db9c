// The browser's key events as console key records, as a Windows console
// delivers them: a key-down when a key goes down, another for each of the
// key's own repeats while it is held, and one key-up when it comes up.
// Modifier keys alone are keys too; the record's state says which
// modifiers are held, left and right apart. Pure: no browser in here.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "emu/api.h"

namespace emu::web {

// What the page passes on of a KeyboardEvent.
struct KeyEvent {
  std::string_view code;  // KeyboardEvent.code
  int key_code = 0;       // KeyboardEvent.keyCode
  std::string_view key;   // KeyboardEvent.key, for the character alone
  bool down = true;       // keydown, else keyup
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool caps_lock = false;  // getModifierState("CapsLock")
  bool num_lock = false;   // getModifierState("NumLock")
};

class WebKeyboard {
 public:
  // Appends the records of one key event to `out`. False when the event is
  // no key the console delivers, or the key-up of a key that was let go
  // already.
  bool key(const KeyEvent& event, std::deque<INPUT_RECORD>& out);

  // The page lost the keyboard (lost focus, or was hidden): the browser
  // sends no key-up for a key released meanwhile, so every key still held
  // comes up now, the last pressed first.
  void let_go(std::deque<INPUT_RECORD>& out);

  // Whether the page keeps the browser from acting on this key itself (no
  // scrolling on the arrows or space). Keys with Ctrl or the Meta key, and
  // F5, F11 and F12 (reload, full screen, developer tools), are the
  // browser's as well as the game's.
  static bool takes_from_browser(const KeyEvent& event);

 private:
  struct Held {
    std::string code;
    std::uint16_t vk;
    bool enhanced;
  };
  bool held(std::string_view code) const;
  // The modifier keys held, as state bits, left and right apart.
  DWORD modifiers_held() const;
  DWORD state(const KeyEvent& event, bool enhanced) const;

  std::vector<Held> held_;
  // The lock keys as the last event reported them, for the let-go records.
  DWORD locks_ = 0;
};

}  // namespace emu::web
