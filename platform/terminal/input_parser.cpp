#include "input_parser.h"

namespace emu::terminal {
namespace {

constexpr unsigned char kEsc = 0x1b;
constexpr unsigned char kBel = 0x07;

// The bytes after ESC that begin a string: OSC, DCS, SOS, PM and APC. It
// runs to the string terminator ESC \ (or BEL, for OSC).
bool begins_string(unsigned char b) {
  return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_';
}

bool is_marker(char c) { return c >= '<' && c <= '?'; }
bool is_intermediate(char c) { return c >= 0x20 && c <= 0x2f; }

}  // namespace

std::size_t Token::spell(char* out) const {
  std::size_t n = 0;
  switch (kind) {
    case Kind::Byte:
    case Kind::Text:
      out[n++] = static_cast<char>(byte);
      return n;
    case Kind::Escape:
      out[n++] = static_cast<char>(kEsc);
      return n;
    case Kind::EscapeByte:
    case Kind::EscapeText:
      out[n++] = static_cast<char>(kEsc);
      out[n++] = static_cast<char>(byte);
      return n;
    case Kind::LinuxFunction:
      out[n++] = static_cast<char>(kEsc);
      out[n++] = '[';
      out[n++] = '[';
      out[n++] = static_cast<char>(byte);
      return n;
    case Kind::Csi:
    case Kind::Ss3:
      out[n++] = static_cast<char>(kEsc);
      out[n++] = kind == Kind::Csi ? '[' : 'O';
      if (marker != 0) out[n++] = marker;
      for (std::size_t i = 0; i < std::size_t{parameters_} + intermediates_; ++i)
        out[n++] = bytes_[i];
      out[n++] = static_cast<char>(byte);
      return n;
    case Kind::Dropped:
      break;
  }
  return n;
}

InputParser::Tokens InputParser::feed(unsigned char b, std::int32_t now_ms) {
  Tokens out;
  switch (state_) {
    case State::Ground:
      ground(b, now_ms, out);
      break;
    case State::Escape:
      escape(b, now_ms, out);
      break;
    case State::LinuxFunction:
      state_ = State::Ground;
      if (b >= 'A' && b <= 'E') {
        add(out, Token::Kind::LinuxFunction, b, now_ms);
      } else {
        add(out, Token::Kind::Dropped, b, now_ms);
        if (b < 0x20 || b >= 0x7f) ground(b, now_ms, out);
      }
      break;
    case State::Mouse:
      // A button and two coordinates, one byte each, of any value.
      if (--left_ == 0) {
        state_ = State::Ground;
        add(out, Token::Kind::Dropped, b, now_ms);
      }
      break;
    case State::String:
    case State::StringEscape:
      in_string(b, now_ms, out);
      break;
    case State::Csi:
    case State::Ss3:
    case State::Discard:
      sequence(b, now_ms, out);
      break;
  }
  return out;
}

InputParser::Tokens InputParser::advance(std::int32_t now_ms) {
  Tokens out;
  if (state_ != State::Ground && elapsed(since_, now_ms) >= kEscapeWaitMs) expire(out);
  return out;
}

InputParser::Tokens InputParser::finish() {
  Tokens out;
  expire(out);
  return out;
}

Token& InputParser::add(Tokens& out, Token::Kind kind, unsigned char b, std::int32_t at) const {
  Token& t = out.add();
  t.kind = kind;
  t.at = at;
  t.escape_at = escape_at_;
  t.byte = b;
  return t;
}

void InputParser::ground(unsigned char b, std::int32_t now_ms, Tokens& out) {
  if (b == kEsc) {
    state_ = State::Escape;
    escape_at_ = now_ms;
    since_ = now_ms;
    return;
  }
  add(out, b >= 0x80 ? Token::Kind::Text : Token::Kind::Byte, b, now_ms);
}

void InputParser::escape(unsigned char b, std::int32_t now_ms, Tokens& out) {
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
  if (b == kEsc) {
    // A lone ESC, and the next one begins what follows.
    add(out, Token::Kind::Escape, kEsc, escape_at_);
    ground(b, now_ms, out);
    return;
  }
  add(out, b >= 0x80 ? Token::Kind::EscapeText : Token::Kind::EscapeByte, b, now_ms).burst =
      introducer_burst_;
}

void InputParser::sequence(unsigned char b, std::int32_t now_ms, Tokens& out) {
  if (b == kEsc || b < 0x20 || b >= 0x7f) {
    // Not part of any sequence: the unfinished one is dropped and the byte
    // stands for itself.
    state_ = State::Ground;
    add(out, Token::Kind::Dropped, 0, now_ms);
    ground(b, now_ms, out);
    return;
  }
  if (b >= 0x40) {
    const State was = state_;
    state_ = State::Ground;
    if (was == State::Csi && length_ == 0 && b == '[') {
      state_ = State::LinuxFunction;
    } else if (was == State::Csi && length_ == 0 && b == 'M') {
      // A mouse report in the oldest form, CSI M and three bytes.
      state_ = State::Mouse;
      left_ = 3;
    } else if (was == State::Discard) {
      add(out, Token::Kind::Dropped, b, now_ms);
    } else {
      sequence_done(was == State::Ss3 ? Token::Kind::Ss3 : Token::Kind::Csi, b, now_ms, out);
    }
    return;
  }
  if (state_ == State::Discard) return;
  if (length_ == kMaxSequence) {
    state_ = State::Discard;
    return;
  }
  sequence_[length_++] = static_cast<char>(b);
}

void InputParser::sequence_done(Token::Kind kind, unsigned char final_byte, std::int32_t at,
                                Tokens& out) const {
  Token& t = add(out, kind, final_byte, at);
  std::size_t i = 0;
  if (length_ > 0 && is_marker(sequence_[0])) t.marker = sequence_[i++];
  // Parameter bytes, then intermediates; a marker anywhere else, or a
  // parameter byte after an intermediate, makes the sequence none that a
  // terminal sends.
  const std::size_t start = i;
  int field = 0;
  int part = 0;
  for (; i < length_ && !is_intermediate(sequence_[i]); ++i) {
    const char c = sequence_[i];
    if (c >= '0' && c <= '9') {
      if (field < Token::kFields && part < Token::kParts) {
        std::uint32_t& v = t.numbers_[field][part];
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
        if (v > Token::kMaxNumber) v = Token::kMaxNumber;
        t.given_ |= static_cast<std::uint16_t>(1u << (field * Token::kParts + part));
      }
    } else if (c == ';') {
      ++field;
      part = 0;
    } else if (c == ':') {
      ++part;
    } else {
      t.kind = Token::Kind::Dropped;
    }
  }
  t.parameters_ = static_cast<std::uint8_t>(i - start);
  for (; i < length_; ++i)
    if (!is_intermediate(sequence_[i])) t.kind = Token::Kind::Dropped;
  t.intermediates_ = static_cast<std::uint8_t>(length_ - start - t.parameters_);
  for (std::size_t j = start; j < length_; ++j) t.bytes_[j - start] = sequence_[j];
}

void InputParser::in_string(unsigned char b, std::int32_t now_ms, Tokens& out) {
  // A string is never kept, so however long it runs it costs nothing; it
  // waits for its end as long as its bytes keep coming.
  since_ = now_ms;
  if (state_ == State::StringEscape) {
    if (b == '\\') {
      state_ = State::Ground;
      add(out, Token::Kind::Dropped, b, now_ms);
      return;
    }
    // An ESC that is no terminator ends the string and begins what comes
    // next.
    add(out, Token::Kind::Dropped, 0, escape_at_);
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
    add(out, Token::Kind::Dropped, b, now_ms);
    return;
  }
  string_empty_ = false;
}

void InputParser::expire(Tokens& out) {
  const State was = state_;
  state_ = State::Ground;
  switch (was) {
    case State::Ground:
      return;
    case State::Escape:
      add(out, Token::Kind::Escape, kEsc, escape_at_);
      return;
    case State::Csi:
    case State::Ss3:
      // ESC [ or ESC O with nothing after it.
      if (length_ == 0) {
        add(out, Token::Kind::EscapeByte, introducer_, escape_at_).burst = introducer_burst_;
        return;
      }
      break;
    case State::String:
      // ESC ] and the like with nothing after them are keys as well; a
      // string that stopped half way is dropped.
      if (string_empty_) {
        add(out, Token::Kind::EscapeByte, introducer_, escape_at_).burst = introducer_burst_;
        return;
      }
      break;
    default:
      break;
  }
  add(out, Token::Kind::Dropped, 0, escape_at_);
}

}  // namespace emu::terminal
