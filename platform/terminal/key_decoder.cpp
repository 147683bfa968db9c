#include "key_decoder.h"

#include <iterator>
#include <string_view>

#include "emu/key_record.h"
#include "emu/virtual_keys.h"

namespace emu::terminal {
namespace {

constexpr Key kEscapeKey{VK_ESCAPE, '\033', 0, false};

// Modifier bits from the terminal's parameter (1 + bits; 0 or absent: none).
unsigned modifiers(std::uint32_t parameter) {
  if (parameter <= 1) return 0;
  return (parameter > 256 ? 256 : parameter) - 1;
}

DWORD control_key_state(unsigned mods, bool enhanced) {
  DWORD state = 0;
  if (mods & kShift) state |= SHIFT_PRESSED;
  if (mods & kAlt) state |= LEFT_ALT_PRESSED;
  if (mods & kCtrl) state |= LEFT_CTRL_PRESSED;
  if (mods & kCapsLock) state |= CAPSLOCK_ON;
  if (mods & kNumLock) state |= NUMLOCK_ON;
  if (enhanced) state |= ENHANCED_KEY;
  return state;
}

// The modifier keys put around a legacy key, outermost first.
struct Wrapper {
  unsigned bit;
  std::uint16_t vk;
};
constexpr Wrapper kWrappers[] = {{kCtrl, VK_CONTROL}, {kAlt, VK_MENU}, {kShift, VK_SHIFT}};

}  // namespace

void KeyDecoder::advance(std::int32_t now_ms, std::deque<INPUT_RECORD>& out) {
  for (const Token& token : parser_.advance(now_ms)) take(token, out);
  if (held_.active && elapsed(held_.at, now_ms) >= kRepeatGapMs) release(out);
}

std::optional<std::int32_t> KeyDecoder::due() const {
  std::optional<std::int32_t> due = parser_.due();
  if (held_.active) {
    const auto release =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(held_.at) + kRepeatGapMs);
    // Whichever comes first, counted from the key's time as the clock wraps.
    if (!due || elapsed(held_.at, *due) > kRepeatGapMs) due = release;
  }
  return due;
}

void KeyDecoder::finish(std::deque<INPUT_RECORD>& out) {
  for (const Token& token : parser_.finish()) take(token, out);
  release(out);
}

KeyDecoder::Request KeyDecoder::request_for(unsigned char sent) const {
  if (sent == 0) return Request::None;
  if (sent == signal_keys_.interrupt) return Request::Interrupt;
  if (sent == signal_keys_.quit) return Request::Quit;
  if (sent == signal_keys_.suspend) return Request::Suspend;
  return Request::None;
}

KeyDecoder::Request KeyDecoder::take_request() {
  const Request r = request_;
  request_ = Request::None;
  return r;
}

void KeyDecoder::take(const Token& token, std::deque<INPUT_RECORD>& out) {
  switch (token.kind) {
    case Token::Kind::Byte:
      typed(token.byte, token.at, out);
      return;
    case Token::Kind::Escape:
      tap(kEscapeKey, 0, token.escape_at, out);
      return;
    case Token::Kind::EscapeByte:
      if (token.burst) {
        // Alt+key: the terminal sends ESC before the key's byte.
        const Key k = key_for_byte(token.byte);
        if (k.vk != 0) tap(k, k.mods | kAlt, token.at, out);
        return;
      }
      // Escape pressed, and then a key.
      tap(kEscapeKey, 0, token.escape_at, out);
      typed(token.byte, token.at, out);
      return;
    case Token::Kind::EscapeText:
      // Alt with text beyond ASCII, which has no key (see Text), or Escape
      // and then that text.
      if (!token.burst) tap(kEscapeKey, 0, token.escape_at, out);
      return;
    case Token::Kind::LinuxFunction:
      tap(key_for_tilde(11u + (token.byte - 'A')), 0, token.at, out);
      return;
    case Token::Kind::Csi:
    case Token::Kind::Ss3:
      sequence(token, out);
      return;
    case Token::Kind::Text:
      // Text beyond ASCII has no key on the US layout that the codes here
      // stand for: a Windows console on that layout would deliver it only
      // as a character without a key, which the toolkit cannot tell from no
      // key at all. It is dropped, byte by byte, so that its bytes never
      // turn into other keys.
    case Token::Kind::Dropped:
      return;
  }
}

void KeyDecoder::typed(unsigned char b, std::int32_t at, std::deque<INPUT_RECORD>& out) {
  if (legacy_signals_) {
    const Request r = request_for(b);
    if (r != Request::None) {
      release(out);
      request_ = r;
      return;
    }
  }
  const Key k = key_for_byte(b);
  if (k.vk != 0) tap(k, k.mods, at, out);
}

void KeyDecoder::sequence(const Token& token, std::deque<INPUT_RECORD>& out) {
  // Other markers (mouse reports in the SGR form, CSI < ... M or m, and
  // answers to no query of ours) and intermediate bytes belong to no key.
  if (token.marker != 0 || !token.intermediates().empty()) return;
  const bool ss3 = token.kind == Token::Kind::Ss3;
  const char f = static_cast<char>(token.byte);
  Key key;
  std::uint32_t mod_param = token.number(1, 0, 1);
  bool has_event = token.given(1, 1);
  std::uint32_t event = token.number(1, 1, 1);
  if (ss3) {
    key = key_for_final(f, true);
    // Old forms put the modifiers first: ESC O 2 P.
    if (!token.given(1, 0)) mod_param = token.number(0, 0, 1);
  } else if (f == 'u') {
    key = key_for_kitty(token.number(0, 0, 0));
  } else if (f == '~') {
    const std::uint32_t n = token.number(0, 0, 0);
    if (n == 27 && token.given(2, 0)) {
      // xterm's modified keys: CSI 27 ; mods ; char ~
      key = key_for_kitty(token.number(2, 0, 0));
    } else {
      key = key_for_tilde(n);
    }
  } else {
    // st's Delete is CSI P, which under the kitty protocol is F1 (and
    // which, with parameters, CSI 1 ; mods P, is F1 in every terminal): the
    // editing forms count only for keys that come the legacy way, and only
    // as they are, without parameters of their own.
    if (!kitty_) key = key_for_editing(f, token.parameters());
    // Letters name keys with at most two fields; mouse reports in the
    // urxvt form (CSI button ; column ; row M) fall through here as well.
    if (key.vk == 0) key = key_for_final(f, false);
  }
  if (key.vk == 0) return;
  const unsigned mods = modifiers(mod_param) | key.mods;
  if (has_event || kitty_) {
    report(key, mods, event, out);
  } else {
    tap(key, mods, token.at, out);
  }
}

void KeyDecoder::tap(const Key& key, unsigned mods, std::int32_t at,
                     std::deque<INPUT_RECORD>& out) {
  const char ch = typed_char(key, mods);
  const DWORD state = control_key_state(mods, key.enhanced);
  const Held& h = held_;
  if (h.active && h.key.vk == key.vk && h.key.ch == key.ch && h.key.enhanced == key.enhanced &&
      h.mods == mods && elapsed(h.at, at) < kRepeatGapMs) {
    // The terminal repeating a held key: another press, as Windows gives.
    out.push_back(key_record(true, key.vk, ch, state));
    held_.at = at;
    return;
  }
  release(out);
  unsigned down = mods & (kCapsLock | kNumLock);
  for (const Wrapper& w : kWrappers) {
    if (!(mods & w.bit)) continue;
    down |= w.bit;
    out.push_back(key_record(true, w.vk, 0, control_key_state(down, false)));
  }
  out.push_back(key_record(true, key.vk, ch, state));
  held_ = Held{true, key, mods, at};
}

void KeyDecoder::release(std::deque<INPUT_RECORD>& out) {
  if (!held_.active) return;
  held_.active = false;
  const Key& key = held_.key;
  const unsigned mods = held_.mods;
  out.push_back(
      key_record(false, key.vk, typed_char(key, mods), control_key_state(mods, key.enhanced)));
  unsigned down = mods & (kCapsLock | kNumLock | kCtrl | kAlt | kShift);
  for (auto w = std::rbegin(kWrappers); w != std::rend(kWrappers); ++w) {
    if (!(mods & w->bit)) continue;
    down &= ~w->bit;
    out.push_back(key_record(false, w->vk, 0, control_key_state(down, false)));
  }
}

void KeyDecoder::report(const Key& key, unsigned mods, unsigned event,
                        std::deque<INPUT_RECORD>& out) {
  if (event < 1 || event > 3) return;
  release(out);
  // With the protocol on, the terminal driver no longer sees the keys that
  // raise its signals: they are asked for here instead.
  if (kitty_) {
    const Request r = request_for(legacy_byte(key, mods));
    if (r != Request::None) {
      if (event != 3) request_ = r;
      return;
    }
  }
  const bool down = event != 3;
  out.push_back(
      key_record(down, key.vk, typed_char(key, mods), control_key_state(mods, key.enhanced)));
}

}  // namespace emu::terminal
