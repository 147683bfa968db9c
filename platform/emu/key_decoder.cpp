#include "key_decoder.h"

#include <csignal>
#include <iterator>

namespace emu {
namespace {

constexpr unsigned char kEsc = 0x1b;

// The kitty protocol's progressive enhancement flags we ask for.
constexpr unsigned kDisambiguate = 1;
constexpr unsigned kReportEvents = 2;
constexpr unsigned kReportAllKeys = 8;
// Push our flags, then ask again: the second answer comes after every key
// the terminal reported the old way, so it marks where the new way starts.
constexpr std::string_view kAskAgain = "\x1b[?u";
static_assert(kDisambiguate + kReportEvents + kReportAllKeys == 11, "flags in kPushKeyboardFlags");

constexpr std::uint16_t kVkShift = 16;
constexpr std::uint16_t kVkControl = 17;
constexpr std::uint16_t kVkMenu = 18;
constexpr Key kEscapeKey{27, '\x1b', 0, false};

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

INPUT_RECORD key_record(bool down, std::uint16_t vk, char ch, DWORD state) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  r.Event.KeyEvent.uChar.UnicodeChar = static_cast<unsigned char>(ch);
  r.Event.KeyEvent.dwControlKeyState = state;
  return r;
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
constexpr Wrapper kWrappers[] = {{kCtrl, kVkControl}, {kAlt, kVkMenu}, {kShift, kVkShift}};

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::int32_t now_ms, std::deque<INPUT_RECORD>& out) {
  advance(now_ms, out);
  for (const char c : bytes) byte(static_cast<unsigned char>(c), now_ms, out);
}

void KeyDecoder::advance(std::int32_t now_ms, std::deque<INPUT_RECORD>& out) {
  if (state_ == State::Ground || state_ == State::Utf8) return;
  if (elapsed(escape_at_, now_ms) >= kEscapeWaitMs) expire(out);
}

void KeyDecoder::finish(std::deque<INPUT_RECORD>& out) {
  expire(out);
  state_ = State::Ground;
}

std::string KeyDecoder::take_reply() {
  std::string r;
  r.swap(reply_);
  return r;
}

int KeyDecoder::take_signal() {
  const int s = signal_;
  signal_ = 0;
  return s;
}

void KeyDecoder::byte(unsigned char b, std::int32_t now_ms, std::deque<INPUT_RECORD>& out) {
  switch (state_) {
    case State::Ground:
      ground(b, now_ms, out);
      return;
    case State::Utf8:
      if ((b & 0xC0) == 0x80) {
        if (--utf8_left_ == 0) state_ = State::Ground;
        return;
      }
      state_ = State::Ground;
      ground(b, now_ms, out);
      return;
    case State::Escape:
      if (b == '[' || b == 'O') {
        state_ = b == '[' ? State::Csi : State::Ss3;
        length_ = 0;
        return;
      }
      state_ = State::Ground;
      if (b == kEsc || b >= 0x80) {
        // Escape, then the next byte on its own.
        tap(kEscapeKey, 0, out);
        ground(b, now_ms, out);
        return;
      }
      {
        // Alt+key: the terminal sends ESC before the key's byte.
        const Key k = key_for_byte(b);
        if (k.vk != 0) tap(k, k.mods | kAlt, out);
      }
      return;
    case State::LinuxFunction:
      // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
      state_ = State::Ground;
      if (b >= 'A' && b <= 'E') {
        tap(key_for_tilde(11u + (b - 'A')), 0, out);
      } else if (b < 0x20 || b >= 0x7f) {
        ground(b, now_ms, out);
      }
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
      utf8_left_ = 1;
    else if (b >= 0xE0 && b <= 0xEF)
      utf8_left_ = 2;
    else if (b >= 0xF0 && b <= 0xF4)
      utf8_left_ = 3;
    else
      return;
    state_ = State::Utf8;
    return;
  }
  const Key k = key_for_byte(b);
  if (k.vk != 0) tap(k, k.mods, out);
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
    dispatch(static_cast<char>(b), was == State::Ss3, out);
    return;
  }
  if (state_ == State::Discard) return;
  if (length_ == kMaxSequence) {
    state_ = State::Discard;
    return;
  }
  sequence_[length_++] = static_cast<char>(b);
}

void KeyDecoder::expire(std::deque<INPUT_RECORD>& out) {
  switch (state_) {
    case State::Escape:
      tap(kEscapeKey, 0, out);
      break;
    case State::Csi:
    case State::Ss3:
      // ESC [ or ESC O with nothing after it: Alt with '[' or 'O' typed.
      if (length_ == 0) {
        const Key k = key_for_byte(state_ == State::Csi ? '[' : 'O');
        tap(k, k.mods | kAlt, out);
      }
      break;
    default:
      break;
  }
  if (state_ != State::Utf8) state_ = State::Ground;
}

void KeyDecoder::dispatch(char f, bool ss3, std::deque<INPUT_RECORD>& out) {
  const Params p = parse(sequence_, length_);
  if (!p.ok) return;
  if (p.marker == '?') {
    // Answers to our queries: the keyboard flags (CSI ? flags u) and the
    // device attributes (CSI ? ... c). Neither is a key.
    if (f == 'u' && !ss3) keyboard_flags(p.get(0, 0, 0));
    return;
  }
  if (p.marker != 0) return;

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
    key = key_for_final(f, false);
  }
  if (key.vk == 0) return;
  const unsigned mods = modifiers(mod_param) | key.mods;
  if (has_event || kitty_) {
    report(key, mods, event, out);
  } else {
    tap(key, mods, out);
  }
}

void KeyDecoder::keyboard_flags(unsigned flags) {
  if (!negotiate_) return;
  if ((flags & (kReportEvents | kReportAllKeys)) == (kReportEvents | kReportAllKeys)) {
    kitty_ = true;
    awaiting_confirmation_ = false;
    return;
  }
  kitty_ = false;
  if (awaiting_confirmation_) {
    // The terminal did not take our flags: stay with the legacy keys.
    awaiting_confirmation_ = false;
    return;
  }
  reply_ += kPushKeyboardFlags;
  reply_ += kAskAgain;
  pushed_ = true;
  awaiting_confirmation_ = true;
}

void KeyDecoder::tap(const Key& key, unsigned mods, std::deque<INPUT_RECORD>& out) {
  unsigned held = mods & (kCapsLock | kNumLock);
  for (const Wrapper& w : kWrappers) {
    if (!(mods & w.bit)) continue;
    held |= w.bit;
    out.push_back(key_record(true, w.vk, 0, control_key_state(held, false)));
  }
  const char ch = typed_char(key, mods);
  const DWORD state = control_key_state(held, key.enhanced);
  out.push_back(key_record(true, key.vk, ch, state));
  out.push_back(key_record(false, key.vk, ch, state));
  for (auto w = std::rbegin(kWrappers); w != std::rend(kWrappers); ++w) {
    if (!(mods & w->bit)) continue;
    held &= ~w->bit;
    out.push_back(key_record(false, w->vk, 0, control_key_state(held, false)));
  }
}

void KeyDecoder::report(const Key& key, unsigned mods, unsigned event,
                        std::deque<INPUT_RECORD>& out) {
  if (event < 1 || event > 3) return;
  const bool down = event != 3;
  out.push_back(
      key_record(down, key.vk, typed_char(key, mods), control_key_state(mods, key.enhanced)));
  // With the protocol on, the terminal driver no longer sees these keys as
  // the characters that raise its signals, so they are raised here.
  const unsigned held = mods & (kShift | kAlt | kCtrl | kSuper);
  if (kitty_ && event == 1 && held == kCtrl) {
    if (key.vk == 'C') signal_ = SIGINT;
    if (key.vk == 'Z') signal_ = SIGTSTP;
    if (key.vk == 220) signal_ = SIGQUIT;
  }
}

}  // namespace emu
