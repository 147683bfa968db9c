#include "key_decoder.h"

#include <iterator>
#include <string_view>

#include "emu/key_record.h"
#include "emu/virtual_keys.h"

namespace emu {
namespace {

constexpr unsigned char kEsc = 0x1b;
constexpr unsigned char kBel = 0x07;

constexpr Key kEscapeKey{VK_ESCAPE, '\033', 0, false};

// The bytes after ESC that begin a string: OSC, DCS, SOS, PM and APC. It
// runs to the string terminator ESC \ (or BEL, for OSC) and is no key.
bool begins_string(unsigned char b) {
  return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_';
}

// The numeric parameters of a sequence: up to kParams fields separated by
// ';', each with up to kSubs parts separated by ':'. Further fields and
// parts (such as the text a kitty report may carry) are not needed.
constexpr int kParams = 3;
constexpr int kSubs = 3;
constexpr std::uint32_t kMaxNumber = 0xFFFFFF;

struct Params {
  bool ok = true;
  char marker = 0;  // a leading '<', '=', '>' or '?'
  std::uint32_t value[kParams][kSubs] = {};
  bool given[kParams][kSubs] = {};

  std::uint32_t get(int field, int part, std::uint32_t fallback) const {
    return given[field][part] ? value[field][part] : fallback;
  }
};

Params parse(const char* s, std::size_t n) {
  Params p;
  std::size_t i = 0;
  if (n > 0 && s[0] >= '<' && s[0] <= '?') p.marker = s[i++];
  int field = 0;
  int part = 0;
  for (; i < n; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (field < kParams && part < kSubs) {
        std::uint32_t& v = p.value[field][part];
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
        if (v > kMaxNumber) v = kMaxNumber;
        p.given[field][part] = true;
      }
    } else if (c == ';') {
      ++field;
      part = 0;
    } else if (c == ':') {
      ++part;
    } else {
      p.ok = false;  // intermediate bytes, or a marker out of place
    }
  }
  return p;
}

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

std::int32_t elapsed(std::int32_t since, std::int32_t now) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                   static_cast<std::uint32_t>(since));
}

// The modifier keys put around a legacy key, outermost first.
struct Wrapper {
  unsigned bit;
  std::uint16_t vk;
};
constexpr Wrapper kWrappers[] = {{kCtrl, VK_CONTROL}, {kAlt, VK_MENU}, {kShift, VK_SHIFT}};

}  // namespace

void KeyDecoder::advance(std::int32_t now_ms, std::deque<INPUT_RECORD>& out) {
  if (state_ != State::Ground && state_ != State::Utf8 && elapsed(since_, now_ms) >= kEscapeWaitMs)
    expire(out);
  if (held_.active && elapsed(held_.at, now_ms) >= kRepeatGapMs) release(out);
}

void KeyDecoder::finish(std::deque<INPUT_RECORD>& out) {
  expire(out);
  state_ = State::Ground;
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

void KeyDecoder::byte(unsigned char b, std::int32_t now_ms, std::deque<INPUT_RECORD>& out) {
  switch (state_) {
    case State::Ground:
      ground(b, now_ms, out);
      return;
    case State::Utf8:
      if ((b & 0xC0) == 0x80) {
        if (--left_ == 0) state_ = State::Ground;
        return;
      }
      state_ = State::Ground;
      ground(b, now_ms, out);
      return;
    case State::Escape:
      escape(b, now_ms, out);
      return;
    case State::LinuxFunction:
      // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
      state_ = State::Ground;
      if (b >= 'A' && b <= 'E') {
        tap(key_for_tilde(11u + (b - 'A')), 0, now_ms, out);
      } else if (b < 0x20 || b >= 0x7f) {
        ground(b, now_ms, out);
      }
      return;
    case State::Mouse:
      // A button and two coordinates, one byte each, of any value.
      if (--left_ == 0) state_ = State::Ground;
      return;
    case State::String:
    case State::StringEscape:
      in_string(b, now_ms, out);
      return;
    case State::Csi:
    case State::Ss3:
    case State::Discard:
      sequence(b, now_ms, out);
      return;
  }
}

void KeyDecoder::ground(unsigned char b, std::int32_t now_ms, std::deque<INPUT_RECORD>& out) {
  if (b == kEsc) {
    state_ = State::Escape;
    escape_at_ = now_ms;
    since_ = now_ms;
    return;
  }
  if (b >= 0x80) {
    // Text beyond ASCII has no key on the US layout that the codes here
    // stand for: a Windows console on that layout would deliver it only as
    // a character without a key, which the toolkit cannot tell from no key
    // at all. Each character is consumed whole and dropped, so that its
    // bytes never turn into other keys. Bytes that start no character are
    // dropped one by one.
    if (b >= 0xC2 && b <= 0xDF)
      left_ = 1;
    else if (b >= 0xE0 && b <= 0xEF)
      left_ = 2;
    else if (b >= 0xF0 && b <= 0xF4)
      left_ = 3;
    else
      return;
    state_ = State::Utf8;
    return;
  }
  if (legacy_signals_) {
    const Request r = request_for(b);
    if (r != Request::None) {
      release(out);
      request_ = r;
      return;
    }
  }
  const Key k = key_for_byte(b);
  if (k.vk != 0) tap(k, k.mods, now_ms, out);
}

void KeyDecoder::escape(unsigned char b, std::int32_t now_ms, std::deque<INPUT_RECORD>& out) {
  introducer_ = b;
  introducer_burst_ = elapsed(escape_at_, now_ms) <= kBurstMs;
  if (b == '[' || b == 'O') {
    state_ = b == '[' ? State::Csi : State::Ss3;
    length_ = 0;
    return;
  }
  if (begins_string(b)) {
    state_ = State::String;
    osc_ = b == ']';
    string_empty_ = true;
    since_ = now_ms;
    return;
  }
  state_ = State::Ground;
  if (b == kEsc || (b >= 0x80 && !introducer_burst_)) {
    // Escape, then the next byte on its own.
    tap(kEscapeKey, 0, escape_at_, out);
    ground(b, now_ms, out);
    return;
  }
  if (b >= 0x80) {
    // Alt with a character beyond ASCII, which has no key (see ground).
    ground(b, now_ms, out);
    return;
  }
  escape_then_byte(b, now_ms, out);
}

void KeyDecoder::escape_then_byte(unsigned char b, std::int32_t at, std::deque<INPUT_RECORD>& out) {
  if (introducer_burst_) {
    // Alt+key: the terminal sends ESC before the key's byte.
    const Key k = key_for_byte(b);
    if (k.vk != 0) tap(k, k.mods | kAlt, at, out);
    return;
  }
  // Escape pressed, and then a key.
  tap(kEscapeKey, 0, escape_at_, out);
  ground(b, at, out);
}

void KeyDecoder::sequence(unsigned char b, std::int32_t now_ms, std::deque<INPUT_RECORD>& out) {
  if (b == kEsc || b < 0x20 || b >= 0x7f) {
    // Not part of any sequence: the unfinished one is dropped and the byte
    // stands for itself.
    state_ = State::Ground;
    ground(b, now_ms, out);
    return;
  }
  if (b >= 0x40) {
    const State was = state_;
    state_ = State::Ground;
    if (was == State::Discard) return;
    if (was == State::Csi && length_ == 0 && b == '[') {
      state_ = State::LinuxFunction;
      return;
    }
    if (was == State::Csi && length_ == 0 && b == 'M') {
      // A mouse report in the oldest form, CSI M and three bytes.
      state_ = State::Mouse;
      left_ = 3;
      return;
    }
    dispatch(static_cast<char>(b), was == State::Ss3, now_ms, out);
    return;
  }
  if (state_ == State::Discard) return;
  if (length_ == kMaxSequence) {
    state_ = State::Discard;
    return;
  }
  sequence_[length_++] = static_cast<char>(b);
}

void KeyDecoder::in_string(unsigned char b, std::int32_t now_ms, std::deque<INPUT_RECORD>& out) {
  // A string is never kept, so however long it runs it costs nothing; it
  // waits for its end as long as its bytes keep coming.
  since_ = now_ms;
  if (state_ == State::StringEscape) {
    if (b == '\\') {
      state_ = State::Ground;
      return;
    }
    // An ESC that is no terminator ends the string and begins what comes
    // next.
    state_ = State::Escape;
    since_ = escape_at_;
    escape(b, now_ms, out);
    return;
  }
  if (b == kEsc) {
    state_ = State::StringEscape;
    escape_at_ = now_ms;
    return;
  }
  if (osc_ && b == kBel) {
    state_ = State::Ground;
    return;
  }
  string_empty_ = false;
}

void KeyDecoder::expire(std::deque<INPUT_RECORD>& out) {
  const State was = state_;
  if (was != State::Utf8) state_ = State::Ground;
  switch (was) {
    case State::Escape:
      tap(kEscapeKey, 0, escape_at_, out);
      break;
    case State::Csi:
    case State::Ss3:
      // ESC [ or ESC O with nothing after it.
      if (length_ == 0) escape_then_byte(introducer_, escape_at_, out);
      break;
    case State::String:
      // ESC ] and the like with nothing after them are keys as well; a
      // string that stopped half way is dropped.
      if (string_empty_) escape_then_byte(introducer_, escape_at_, out);
      break;
    default:
      break;
  }
}

void KeyDecoder::dispatch(char f, bool ss3, std::int32_t now_ms, std::deque<INPUT_RECORD>& out) {
  const Params p = parse(sequence_, length_);
  if (!p.ok) return;
  if (p.marker == '?') {
    // Answers to our queries: the keyboard flags (CSI ? flags u) and the
    // device attributes (CSI ? ... c). Neither is a key.
    if (ss3 || (f != 'u' && f != 'c')) return;
    answered_ = true;
    answer_.kind = f == 'u' ? KeyboardAnswer::Kind::Flags : KeyboardAnswer::Kind::Attributes;
    answer_.flags = f == 'u' ? p.get(0, 0, 0) : 0;
    return;
  }
  // Other markers: mouse reports in the SGR form (CSI < ... M or m) and
  // answers no query of ours asked for. No keys.
  if (p.marker != 0) return;
  if (!ss3 && f == 'R' && p.get(0, 0, 1) != 1 && p.given[1][0] && !p.given[2][0]) {
    // Where the cursor is: CSI row ; column R. F3 with modifiers has the
    // same form, always with 1 first (CSI 1 ; mods R), which no answer to
    // the width probe (on the second row) has.
    answered_ = true;
    answer_.kind = KeyboardAnswer::Kind::Position;
    answer_.flags = 0;
    answer_.row = p.get(0, 0, 1);
    answer_.column = p.get(1, 0, 1);
    return;
  }

  Key key;
  std::uint32_t mod_param = p.get(1, 0, 1);
  bool has_event = p.given[1][1];
  std::uint32_t event = p.get(1, 1, 1);
  if (ss3) {
    key = key_for_final(f, true);
    // Old forms put the modifiers first: ESC O 2 P.
    if (!p.given[1][0]) mod_param = p.get(0, 0, 1);
  } else if (f == 'u') {
    key = key_for_kitty(p.get(0, 0, 0));
  } else if (f == '~') {
    const std::uint32_t n = p.get(0, 0, 0);
    if (n == 27 && p.given[2][0]) {
      // xterm's modified keys: CSI 27 ; mods ; char ~
      key = key_for_kitty(p.get(2, 0, 0));
    } else {
      key = key_for_tilde(n);
    }
  } else {
    // st's Delete is CSI P, which under the kitty protocol is F1 (and
    // which, with parameters, CSI 1 ; mods P, is F1 in every terminal): the
    // editing forms count only for keys that come the legacy way, and only
    // as they are, without parameters of their own.
    if (!kitty_) key = key_for_editing(f, std::string_view(sequence_, length_));
    // Letters name keys with at most two fields; mouse reports in the
    // urxvt form (CSI button ; column ; row M) fall through here as well.
    if (key.vk == 0) key = key_for_final(f, false);
  }
  if (key.vk == 0) return;
  const unsigned mods = modifiers(mod_param) | key.mods;
  if (has_event || kitty_) {
    report(key, mods, event, out);
  } else {
    tap(key, mods, now_ms, out);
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

}  // namespace emu
