// Splits the bytes a terminal sends into tokens: the pieces its keys, its
// answers and its reports are made of, without what they mean (the key
// decoder gives keys their meaning, terminal_answers.h the answers theirs).
//
// A token is complete at its last byte, or, for a lone ESC and an
// introducer with nothing after it, once its wait is over: a lone ESC is
// waited for kEscapeWaitMs since it came, a string from the terminal since
// its latest byte. Every byte read belongs to exactly one token, so that
// the tokens do not depend on how the bytes were split over reads; what a
// sequence cut short, a string, a mouse report or a sequence too long to
// keep was made of is one Dropped token.
//
// Fixed storage, no allocation, trivially copyable: a copy carries on where
// the original stood, and a signal handler may parse with one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace emu::terminal {

// How long an ESC may wait for the rest of its sequence, and a string from
// the terminal for its next byte.
constexpr std::int32_t kEscapeWaitMs = 50;
// How soon after an ESC a key's byte must come for the two to be one key
// with Alt: a terminal writes them together, a person typing Escape and
// then a key cannot be that quick.
constexpr std::int32_t kBurstMs = 2;
// The longest sequence kept (its bytes between ESC [ and the final byte);
// longer ones are dropped whole. Strings are never kept, whatever their
// length.
constexpr std::size_t kMaxSequence = 64;

// The milliseconds from `since` to `now` on the console's clock, which
// wraps around.
inline std::int32_t elapsed(std::int32_t since, std::int32_t now) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                   static_cast<std::uint32_t>(since));
}

struct Token {
  enum class Kind {
    Byte,           // a byte below 0x80, other than ESC, on its own
    Text,           // a byte of text beyond ASCII
    Escape,         // ESC with nothing after it in its wait, or with another ESC after it
    EscapeByte,     // ESC and a byte below 0x80 after it, or an introducer left alone
    EscapeText,     // ESC and a byte of text beyond ASCII after it
    Csi,            // ESC [, parameters, intermediates and a final byte
    Ss3,            // ESC O, parameters and a final byte
    LinuxFunction,  // the Linux console's F1 to F5: ESC [ [ and a letter A to E
    Dropped,        // a string, a mouse report, a sequence cut short, malformed or too long
  };
  // The numeric parameters read: up to kFields fields separated by ';',
  // each with up to kParts parts separated by ':'. Further fields and parts
  // (such as the text a kitty report may carry) are kept as bytes alone.
  static constexpr int kFields = 3;
  static constexpr int kParts = 3;
  static constexpr std::uint32_t kMaxNumber = 0xFFFFFF;
  // The most bytes a token is spelled with.
  static constexpr std::size_t kLongest = kMaxSequence + 3;

  Kind kind = Kind::Dropped;
  std::int32_t at = 0;         // when its last byte came (for one whose wait ran out: its ESC)
  std::int32_t escape_at = 0;  // when its ESC came
  // The byte after the ESC (or the byte itself, for Byte and Text); the
  // letter of a LinuxFunction; the final byte of a Csi or Ss3.
  unsigned char byte = 0;
  // EscapeByte, EscapeText: the byte came within kBurstMs of its ESC.
  bool burst = false;

  // Csi, Ss3: a leading '<', '=', '>' or '?' (0 for none), then the
  // parameter and intermediate bytes as they came.
  char marker = 0;
  std::string_view parameters() const { return {bytes_, parameters_}; }
  std::string_view intermediates() const { return {bytes_ + parameters_, intermediates_}; }
  // A parameter's number, or `fallback` where it was not given.
  std::uint32_t number(int field, int part, std::uint32_t fallback) const {
    return given(field, part) ? numbers_[field][part] : fallback;
  }
  bool given(int field, int part) const { return (given_ >> (field * kParts + part)) & 1u; }

  // Writes the bytes the token came as into `out` (kLongest of room);
  // returns how many. None for a Dropped token, whose bytes are not kept.
  std::size_t spell(char* out) const;

 private:
  friend class InputParser;
  char bytes_[kMaxSequence] = {};
  std::uint8_t parameters_ = 0;
  std::uint8_t intermediates_ = 0;
  std::uint16_t given_ = 0;
  std::uint32_t numbers_[kFields][kParts] = {};
};

class InputParser {
 public:
  // The tokens one call completes: a byte completes two at the most (a
  // sequence it cuts short, and itself).
  class Tokens {
   public:
    const Token* begin() const { return tokens_; }
    const Token* end() const { return tokens_ + count_; }
    std::size_t size() const { return count_; }

   private:
    friend class InputParser;
    Token& add() { return tokens_[count_++]; }
    Token tokens_[2];
    std::size_t count_ = 0;
  };

  // A byte read at `now_ms`.
  Tokens feed(unsigned char b, std::int32_t now_ms);
  // Lets time pass with no bytes: what has waited long enough is complete
  // (a lone ESC, an introducer alone) or dropped (a sequence or a string
  // left unfinished).
  Tokens advance(std::int32_t now_ms);
  // No more bytes will come: settles whatever is pending as advance would
  // once the wait is over.
  Tokens finish();
  // When advance will next complete or drop something with no further
  // bytes: none while nothing is pending.
  std::optional<std::int32_t> due() const {
    if (state_ == State::Ground) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(since_) + kEscapeWaitMs);
  }

  // Bytes of an unfinished sequence held back; never more than
  // kMaxSequence.
  std::size_t held() const { return state_ == State::Csi || state_ == State::Ss3 ? length_ : 0; }

 private:
  enum class State {
    Ground,
    Escape,
    Csi,
    Ss3,
    Discard,        // the rest of a sequence too long to keep
    LinuxFunction,  // after ESC [ [
    Mouse,          // the three bytes after CSI M
    String,         // the body of an OSC, DCS, APC, PM or SOS string
    StringEscape,   // an ESC in a string: ST if a backslash follows
  };

  void ground(unsigned char b, std::int32_t now_ms, Tokens& out);
  void escape(unsigned char b, std::int32_t now_ms, Tokens& out);
  void sequence(unsigned char b, std::int32_t now_ms, Tokens& out);
  void in_string(unsigned char b, std::int32_t now_ms, Tokens& out);
  void expire(Tokens& out);
  // A token of what came since the pending ESC, complete at `at`.
  Token& add(Tokens& out, Token::Kind kind, unsigned char b, std::int32_t at) const;
  // The sequence held, with its final byte.
  void sequence_done(Token::Kind kind, unsigned char final_byte, std::int32_t at,
                     Tokens& out) const;

  State state_ = State::Ground;
  std::int32_t escape_at_ = 0;     // when the ESC of the pending sequence came
  std::int32_t since_ = 0;         // what the wait of the pending state counts from
  unsigned char introducer_ = 0;   // the byte after that ESC
  bool introducer_burst_ = false;  // and whether it came in the ESC's burst
  bool osc_ = false;               // the string is an OSC, which BEL ends as well
  bool string_empty_ = true;       // nothing after the string's introducer yet
  int left_ = 0;                   // bytes still to come of a mouse report
  char sequence_[kMaxSequence] = {};
  std::size_t length_ = 0;
};

static_assert(std::is_trivially_copyable_v<InputParser>, "copied for signal handlers");

}  // namespace emu::terminal
