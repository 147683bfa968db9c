// Arbitrary bytes from a terminal, read at arbitrary times and split over
// reads at arbitrary places, with time passing in between. Nothing may
// crash or hang; every record delivered is a well-formed key event; what
// the decoder holds back stays within its cap; the output stays
// proportional to the input; and the keys and replies do not depend on how
// the bytes of one moment were split over reads. The parser beneath, fed
// the same bytes at the same times, completes at most two tokens a byte,
// and each token it keeps is parsed again from its spelling as that one
// token.
//
// The input is a list of reads: a length byte, a time-step byte, then that
// many bytes of terminal output (an empty read only lets the time pass).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "terminal/input_parser.h"
#include "terminal/key_decoder.h"
#include "terminal/keyboard_negotiation.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool same(const INPUT_RECORD& a, const INPUT_RECORD& b) {
  const KEY_EVENT_RECORD& x = a.Event.KeyEvent;
  const KEY_EVENT_RECORD& y = b.Event.KeyEvent;
  return a.EventType == b.EventType && x.bKeyDown == y.bKeyDown &&
         x.wVirtualKeyCode == y.wVirtualKeyCode && x.wRepeatCount == y.wRepeatCount &&
         x.uChar.UnicodeChar == y.uChar.UnicodeChar && x.dwControlKeyState == y.dwControlKeyState;
}

constexpr DWORD kKnownState = SHIFT_PRESSED | LEFT_ALT_PRESSED | LEFT_CTRL_PRESSED | CAPSLOCK_ON |
                              NUMLOCK_ON | ENHANCED_KEY | RIGHT_ALT_PRESSED | RIGHT_CTRL_PRESSED |
                              SCROLLLOCK_ON;

void check_well_formed(const std::deque<INPUT_RECORD>& records, std::size_t from) {
  for (std::size_t i = from; i < records.size(); ++i) {
    const INPUT_RECORD& r = records[i];
    const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
    check(r.EventType == KEY_EVENT);
    check(k.wVirtualKeyCode >= 1 && k.wVirtualKeyCode <= 254);
    check(k.bKeyDown == 0 || k.bKeyDown == 1);
    check(k.wRepeatCount == 1);
    check((k.dwControlKeyState & ~kKnownState) == 0);
  }
}

// A decoder and the talk with the terminal it reads, as the input reader
// joins them: the terminal's answers go to the negotiation, which says
// whether keys come with their releases from there on.
struct Keyboard {
  emu::terminal::KeyDecoder decoder;
  emu::terminal::KeyboardNegotiation negotiation{true};
  std::string replies;

  void feed(std::string_view bytes, std::int32_t now, std::deque<INPUT_RECORD>& out) {
    decoder.feed(bytes, now, out, [&](const emu::terminal::KeyboardAnswer& answer) {
      negotiation.heard(answer, replies);
      decoder.set_reports_releases(negotiation.reports_releases());
    });
  }
};

// A token's spelling, parsed on its own, is that token again.
void check_spelling(const emu::terminal::Token& token) {
  char bytes[emu::terminal::Token::kLongest];
  const std::size_t n = token.spell(bytes);
  if (n == 0) {
    check(token.kind == emu::terminal::Token::Kind::Dropped);
    return;
  }
  emu::terminal::InputParser fresh;
  std::size_t found = 0;
  const auto same = [&](const emu::terminal::Token& again) {
    char other[emu::terminal::Token::kLongest];
    check(again.kind == token.kind);
    check(std::string_view(other, again.spell(other)) == std::string_view(bytes, n));
    ++found;
  };
  for (std::size_t i = 0; i < n; ++i)
    for (const emu::terminal::Token& t : fresh.feed(static_cast<unsigned char>(bytes[i]), token.at))
      same(t);
  for (const emu::terminal::Token& t : fresh.finish()) same(t);
  check(found == 1);
}

void check_tokens(const emu::terminal::InputParser::Tokens& tokens) {
  check(tokens.size() <= 2);
  for (const emu::terminal::Token& t : tokens) check_spelling(t);
}

void check_state(emu::terminal::KeyDecoder& d) {
  check(d.pending() <= emu::terminal::kMaxSequence);
  // Only keys the protocol reports ask for a signal: the terminal driver
  // sees the legacy ones itself.
  check(d.take_request() == emu::terminal::KeyDecoder::Request::None || d.reports_releases());
}

// From a few milliseconds, around the Escape wait, to seconds and to the
// better part of the clock's range, which wraps.
std::int32_t time_step(std::uint8_t b) {
  if (b < 200) return b;
  if (b < 250) return (b - 199) * 1000;
  return 0x7FFFFFF0 - (255 - b);
}

std::int32_t later(std::int32_t now, std::int32_t step) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) +
                                   static_cast<std::uint32_t>(step));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Keyboard reads;       // each read as it came
  Keyboard one_by_one;  // the same bytes one at a time, at the same times
  emu::terminal::InputParser parser;
  std::deque<INPUT_RECORD> got;
  std::deque<INPUT_RECORD> expected;
  std::size_t bytes_in = 0;
  std::int32_t now = static_cast<std::int32_t>(size * 2654435761u);

  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::size_t length = std::min<std::size_t>(data[at] % 32, size - at - 2);
    now = later(now, time_step(data[at + 1]));
    const std::string_view read(reinterpret_cast<const char*>(data + at + 2), length);
    at += 2 + length;
    bytes_in += length;

    const std::size_t before = got.size();
    check_tokens(parser.advance(now));
    for (const char c : read) {
      check_tokens(parser.feed(static_cast<unsigned char>(c), now));
      check(parser.held() <= emu::terminal::kMaxSequence);
    }
    if (read.empty()) {
      reads.decoder.advance(now, got);
      one_by_one.decoder.advance(now, expected);
    } else {
      reads.feed(read, now, got);
      for (std::size_t i = 0; i < read.size(); ++i)
        one_by_one.feed(read.substr(i, 1), now, expected);
    }
    check_well_formed(got, before);
    check_state(reads.decoder);
    check_state(one_by_one.decoder);
  }
  const std::size_t before = got.size();
  reads.decoder.finish(got);
  one_by_one.decoder.finish(expected);
  check_tokens(parser.finish());
  check_well_formed(got, before);
  check_state(reads.decoder);

  check(got.size() == expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) check(same(got[i], expected[i]));
  check(reads.replies == one_by_one.replies);
  // At most a key with its three modifiers, pressed and let go, per byte;
  // and one pending Escape settled at the end.
  check(got.size() <= 8 * bytes_in + 2);
  // At most one switch-on of the keyboard protocol (eleven bytes) per offer
  // of it, which takes four bytes or more.
  check(reads.replies.size() <= 3 * bytes_in);
  return 0;
}
