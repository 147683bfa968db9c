/*
 * Keeps a list of the keys that are down and builds console records from it and the browser's
 * events. A key-down adds to the list and a key-up removes from it before the record's state is
 * worked out, so that state describes the keyboard after the event. The same list supplies the
 * missing key-ups when the page loses the keyboard.
 */
#include "web_keyboard.h"

#include <algorithm>

#include "dom_keys.h"
#include "emu/key_record.h"

namespace emu::web {
bool WebKeyboard::held(std::string_view code) const {
  return std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.code == code; });
}

DWORD WebKeyboard::modifiers_held() const {
  DWORD s = 0;
  for (const Held& h : held_) {
    if (h.code == "ShiftLeft" || h.code == "ShiftRight") s |= SHIFT_PRESSED;
    if (h.code == "ControlLeft") s |= LEFT_CTRL_PRESSED;
    if (h.code == "ControlRight") s |= RIGHT_CTRL_PRESSED;
    if (h.code == "AltLeft") s |= LEFT_ALT_PRESSED;
    if (h.code == "AltRight") s |= RIGHT_ALT_PRESSED;
  }
  return s;
}

// The event's own flags decide whether a modifier counts, and the list only picks the side. If
// Ctrl is reported but neither Ctrl key is listed, as when it went down before the page had the
// keyboard, the left one is assumed.
DWORD WebKeyboard::state(const KeyEvent& event, bool enhanced) const {
  DWORD s = locks_;
  if (event.shift) s |= SHIFT_PRESSED;
  // The event says whether Ctrl or Alt is held; the keys held say which.
  const DWORD sides = modifiers_held();
  if (event.ctrl) {
    const DWORD side = sides & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
    s |= side != 0 ? side : LEFT_CTRL_PRESSED;
  }
  if (event.alt) {
    const DWORD side = sides & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
    s |= side != 0 ? side : LEFT_ALT_PRESSED;
  }
  if (enhanced) s |= ENHANCED_KEY;
  return s;
}

bool WebKeyboard::key(const KeyEvent& event, std::deque<INPUT_RECORD>& out) {
  const DomKey k = dom_key(event.code, event.key_code);
  if (k.vk == 0) return false;
  locks_ = (event.caps_lock ? CAPSLOCK_ON : 0) | (event.num_lock ? NUMLOCK_ON : 0);
  // Events without a code are filed under "?", so that their key-up can find the entry.
  const std::string_view code = event.code.empty() ? std::string_view("?") : event.code;
  if (event.down) {
    // A repeat finds its key listed and adds no second entry, but still produces a record below.
    if (!held(code)) held_.push_back(Held{std::string(code), k.vk, k.enhanced});
  } else {
    const auto it =
        std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.code == code; });
    if (it == held_.end()) return false;
    // Erased before state() runs: when right Ctrl comes up while left Ctrl is held, the record
    // names the left one alone.
    held_.erase(it);
  }
  const char ch = typed_char(event.key, k.vk, event.ctrl);
  out.push_back(key_record(event.down, k.vk, ch, state(event, k.enhanced)));
  return true;
}

// With Shift pressed and then A, A comes up first with SHIFT_PRESSED set, then Shift comes up
// without it.
void WebKeyboard::let_go(std::deque<INPUT_RECORD>& out) {
  while (!held_.empty()) {
    const Held h = held_.back();
    held_.pop_back();
    // The state of what is still held once this key is up.
    DWORD s = locks_ | modifiers_held();
    if (h.enhanced) s |= ENHANCED_KEY;
    out.push_back(key_record(false, h.vk, 0, s));
  }
}

bool WebKeyboard::takes_from_browser(const KeyEvent& event) {
  // Alt is not tested, so a known key pressed with Alt is still kept from the browser.
  if (event.ctrl || event.meta) return false;
  if (event.code == "F5" || event.code == "F11" || event.code == "F12") return false;
  return dom_key(event.code, event.key_code).vk != 0;
}

}  // namespace emu::web
