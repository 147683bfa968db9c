// Turns the bytes a terminal sends for the keyboard into console key events
// (INPUT_RECORD), with Windows virtual-key codes, presses and releases.
//
// The decoder is a pure state machine: what it delivers depends only on its
// state, the bytes and the times they were read, never on how the bytes were
// split over reads. A lone ESC is the Escape key once kEscapeWaitMs passed
// since it arrived with nothing after it. ESC and a key's byte are Alt with
// that key only when they come in one burst (kBurstMs); ESC [ and ESC O
// begin a sequence whenever they come.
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
#include "key_map.h"
#include "keyboard_protocol.h"

namespace emu {

// How long an ESC may wait for the rest of its sequence, and a string from
// the terminal for its next byte.
constexpr std::int32_t kEscapeWaitMs = 50;
// How soon after an ESC a key's byte must come for the two to be one key
// with Alt: a terminal writes them together, a person typing Escape and
// then a key cannot be that quick.
constexpr std::int32_t kBurstMs = 2;
// How soon the same key must come again to be the terminal repeating a
// held key. Keyboards repeat a held key 25 to 33 times a second by default
// (30 to 40 ms apart); a person tapping one key again and again manages
// about ten taps a second (100 ms apart). The first repeat comes only after
// the repeat delay (a quarter to two thirds of a second), so a held key
// starts as a tap: press, release, and then the repeats.
constexpr std::int32_t kRepeatGapMs = 50;
// The longest sequence kept; longer ones are dropped whole. Strings are
// never kept, whatever their length.
constexpr std::size_t kMaxSequence = 64;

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
      byte(static_cast<unsigned char>(c), now_ms, out);
      if (answered_) {
        answered_ = false;
        heard(static_cast<const KeyboardAnswer&>(answer_));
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

  // Whether the terminal reports presses and releases itself from here on.
  void set_reports_releases(bool on) { kitty_ = on; }
  bool reports_releases() const { return kitty_; }
  // Bytes of an unfinished sequence held back; never more than
  // kMaxSequence.
  std::size_t pending() const { return state_ == State::Csi || state_ == State::Ss3 ? length_ : 0; }
  // How far into a sequence from the terminal the bytes so far have gone:
  // none, its ESC alone, or past its ESC [ or ESC O.
  enum class Partial { None, Escape, Sequence };
  Partial partial() const {
    if (state_ == State::Escape) return Partial::Escape;
    if (state_ == State::Csi || state_ == State::Ss3) return Partial::Sequence;
    return Partial::None;
  }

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
  enum class State {
    Ground,
    Escape,
    Csi,
    Ss3,
    Discard,
    LinuxFunction,
    Utf8,
    Mouse,         // the three bytes after CSI M
    String,        // the body of an OSC, DCS, APC, PM or SOS string
    StringEscape,  // an ESC in a string: ST if a backslash follows
  };

  // A legacy key that was pressed and has not been let go: it may still be
  // repeated.
  struct Held {
    bool active = false;
    Key key;
    unsigned mods = 0;
    std::int32_t at = 0;  // when it last came
  };
  void byte(unsigned char b, std::int32_t now_ms, std::deque<INPUT_RECORD>& out);
  void ground(unsigned char b, std::int32_t now_ms, std::deque<INPUT_RECORD>& out);
  void escape(unsigned char b, std::int32_t now_ms, std::deque<INPUT_RECORD>& out);
  void sequence(unsigned char b, std::int32_t now_ms, std::deque<INPUT_RECORD>& out);
  void in_string(unsigned char b, std::int32_t now_ms, std::deque<INPUT_RECORD>& out);
  void expire(std::deque<INPUT_RECORD>& out);
  // ESC and the byte after it, with nothing more: Alt with the byte's key
  // when they came in one burst, else Escape and then that key.
  void escape_then_byte(unsigned char b, std::int32_t at, std::deque<INPUT_RECORD>& out);
  void dispatch(char final_byte, bool ss3, std::int32_t now_ms, std::deque<INPUT_RECORD>& out);
  // The request a key's byte makes, if any.
  Request request_for(unsigned char sent) const;
  // A key from the legacy forms: a press, with modifiers around.
  void tap(const Key& key, unsigned mods, std::int32_t at, std::deque<INPUT_RECORD>& out);
  // Lets go of the held legacy key, if any.
  void release(std::deque<INPUT_RECORD>& out);
  // A key event the terminal reported itself: 1 press, 2 repeat, 3 release.
  void report(const Key& key, unsigned mods, unsigned event, std::deque<INPUT_RECORD>& out);

  bool kitty_ = false;
  Request request_ = Request::None;
  SignalKeys signal_keys_;
  bool legacy_signals_ = false;
  Held held_;
  // The answer the last byte completed, not yet handed over.
  bool answered_ = false;
  KeyboardAnswer answer_;

  State state_ = State::Ground;
  std::int32_t escape_at_ = 0;     // when the ESC of the pending sequence came
  std::int32_t since_ = 0;         // what the wait of the pending state counts from
  unsigned char introducer_ = 0;   // the byte after that ESC
  bool introducer_burst_ = false;  // and whether it came in the ESC's burst
  bool osc_ = false;               // the string is an OSC, which BEL ends as well
  bool string_empty_ = true;       // nothing after the string's introducer yet
  int left_ = 0;                   // bytes still to come of a character or mouse report
  char sequence_[kMaxSequence];
  std::size_t length_ = 0;
};

}  // namespace emu
