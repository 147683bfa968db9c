// Turns the bytes a terminal sends for the keyboard into console key events
// (INPUT_RECORD), with Windows virtual-key codes, presses and releases.
//
// The decoder is pure: what it delivers depends only on its state, the bytes
// and the times they were read, never on how the bytes were split over
// reads. An InputParser (input_parser.h) splits the bytes into tokens; the
// decoder gives the tokens their meaning as keys. A lone ESC is the Escape
// key once kEscapeWaitMs passed since it arrived with nothing after it. ESC
// and a key's byte are Alt with that key only when they come in one burst
// (kBurstMs); ESC [ and ESC O begin a sequence whenever they come.
//
// Two kinds of input are understood:
//  - the legacy xterm/VT keys: a terminal reports only that a key was
//    pressed, so the press is delivered wrapped in the presses and releases
//    of the modifiers it came with, as a Windows console does for keys from
//    a terminal. The same key again within kRepeatGapMs is the terminal
//    repeating a held key: another press. The release follows once the key
//    stops coming, or as soon as another key comes;
//  - the kitty keyboard protocol, once whoever talks with the terminal says
//    it is on (set_reports_releases): presses, repeats and releases of every
//    key, modifier keys on their own.
// The terminal's answers to the keyboard queries are no keys: each is handed
// to the caller at its place among the keys (see feed). Unknown, broken or
// over-long sequences are consumed and dropped, as are other answers, the
// strings of OSC, DCS, APC, PM and SOS, and mouse reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "emu/api.h"
#include "input_parser.h"
#include "key_map.h"
#include "terminal_answers.h"

namespace emu::terminal {

// How soon the same key must come again to be the terminal repeating a
// held key. Keyboards repeat a held key 25 to 33 times a second by default
// (30 to 40 ms apart); a person tapping one key again and again manages
// about ten taps a second (100 ms apart). The first repeat comes only after
// the repeat delay (a quarter to two thirds of a second), so a held key
// starts as a tap: press, release, and then the repeats.
constexpr std::int32_t kRepeatGapMs = 50;

// The keys that ask for a signal, by the byte each sends, as the terminal's
// settings name them (VINTR, VQUIT, VSUSP); 0 for none.
struct SignalKeys {
  unsigned char interrupt = 0x03;  // Ctrl+C
  unsigned char quit = 0x1C;       // Ctrl+backslash
  unsigned char suspend = 0x1A;    // Ctrl+Z
};

class KeyDecoder {
 public:
  // Decodes bytes that were read at `now_ms`, appending key events to `out`.
  // Each answer of the terminal to the keyboard queries is handed to
  // `heard` as soon as its last byte is read, before the next byte is
  // decoded, so that what `heard` switches holds from there on.
  template <class Heard>
  void feed(std::string_view bytes, std::int32_t now_ms, std::deque<INPUT_RECORD>& out,
            Heard&& heard) {
    advance(now_ms, out);
    for (const char c : bytes) {
      for (const Token& token : parser_.feed(static_cast<unsigned char>(c), now_ms)) {
        if (const std::optional<KeyboardAnswer> answer = answer_in(token)) {
          heard(static_cast<const KeyboardAnswer&>(*answer));
        } else {
          take(token, out);
        }
      }
    }
  }
  // The same, for whoever asked the terminal nothing: answers are dropped.
  void feed(std::string_view bytes, std::int32_t now_ms, std::deque<INPUT_RECORD>& out) {
    feed(bytes, now_ms, out, [](const KeyboardAnswer&) {});
  }
  // Lets time pass with no bytes: an ESC that has waited long enough
  // becomes the Escape key, a sequence left unfinished is dropped.
  void advance(std::int32_t now_ms, std::deque<INPUT_RECORD>& out);
  // No more bytes will come: settles whatever is pending as advance would
  // once the wait is over.
  void finish(std::deque<INPUT_RECORD>& out);
  // When advance will next deliver or drop something with no further
  // bytes: the end of a lone ESC's wait or an unfinished sequence's, or the
  // release of a legacy key that stopped coming. None while nothing waits.
  std::optional<std::int32_t> due() const;

  // Whether the terminal reports presses and releases itself from here on.
  void set_reports_releases(bool on) { kitty_ = on; }
  bool reports_releases() const { return kitty_; }
  // Bytes of an unfinished sequence held back; never more than
  // kMaxSequence.
  std::size_t pending() const { return parser_.held(); }
  // Where the bytes so far have left the parser: a copy carries on from
  // there.
  const InputParser& parser() const { return parser_; }

  // What the user asked of the program with the interrupt, suspend or quit
  // key while the terminal driver does not see them: under the protocol,
  // and for legacy keys as well with `legacy`, where the driver's signals
  // would not reach the program. These keys are then no keys, as they are
  // none where the driver takes them. By default the driver's own.
  void set_signal_keys(const SignalKeys& keys, bool legacy) {
    signal_keys_ = keys;
    legacy_signals_ = legacy;
  }
  enum class Request { None, Interrupt, Suspend, Quit };
  // The latest request since the last call; taken once.
  Request take_request();

 private:
  // A legacy key that was pressed and has not been let go: it may still be
  // repeated.
  struct Held {
    bool active = false;
    Key key;
    unsigned mods = 0;
    std::int32_t at = 0;  // when it last came
  };
  // The keys of a token that is no answer.
  void take(const Token& token, std::deque<INPUT_RECORD>& out);
  // A byte typed on its own: its key, or the signal it asks for.
  void typed(unsigned char b, std::int32_t at, std::deque<INPUT_RECORD>& out);
  // The key of a CSI or SS3 sequence, if it is one.
  void sequence(const Token& token, std::deque<INPUT_RECORD>& out);
  // The request a key's byte makes, if any.
  Request request_for(unsigned char sent) const;
  // A key from the legacy forms: a press, with modifiers around.
  void tap(const Key& key, unsigned mods, std::int32_t at, std::deque<INPUT_RECORD>& out);
  // Lets go of the held legacy key, if any.
  void release(std::deque<INPUT_RECORD>& out);
  // A key event the terminal reported itself: 1 press, 2 repeat, 3 release.
  void report(const Key& key, unsigned mods, unsigned event, std::deque<INPUT_RECORD>& out);

  InputParser parser_;
  bool kitty_ = false;
  Request request_ = Request::None;
  SignalKeys signal_keys_;
  bool legacy_signals_ = false;
  Held held_;
};

}  // namespace emu::terminal
