// Turns the bytes a terminal sends for the keyboard into console key events
// (INPUT_RECORD), with Windows virtual-key codes, presses and releases.
//
// The decoder is a pure state machine: what it delivers depends only on its
// state, the bytes and the times they were read, never on how the bytes were
// split over reads. A lone ESC is the Escape key once kEscapeWaitMs passed
// since it arrived with nothing after it.
//
// Two kinds of input are understood:
//  - the legacy xterm/VT keys: a terminal reports only that a key was
//    pressed, so the release is delivered right after the press, wrapped in
//    the presses and releases of the modifiers it came with, as a Windows
//    console does for keys from a terminal;
//  - the kitty keyboard protocol, once the terminal has offered it: presses,
//    repeats and releases of every key, modifier keys on their own.
// Unknown, broken or over-long sequences are consumed and dropped, as are
// the terminal's answers to the queries about its keyboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "api.h"
#include "key_map.h"

namespace emu {

// How long an ESC may wait for the rest of its sequence.
constexpr std::int32_t kEscapeWaitMs = 50;
// The longest sequence kept; longer ones are dropped whole.
constexpr std::size_t kMaxSequence = 64;
// Pushes the kitty keyboard flags the decoder asks for: presses, repeats
// and releases of every key, unambiguous.
constexpr std::string_view kPushKeyboardFlags = "\x1b[>11u";

class KeyDecoder {
 public:
  // With `negotiate`, answers a terminal that offers the kitty protocol by
  // switching it on (see take_reply); without, such offers are ignored.
  explicit KeyDecoder(bool negotiate = false) : negotiate_(negotiate) {}

  // Decodes bytes that were read at `now_ms`, appending key events to `out`.
  void feed(std::string_view bytes, std::int32_t now_ms, std::deque<INPUT_RECORD>& out);
  // Lets time pass with no bytes: an ESC that has waited long enough
  // becomes the Escape key, a sequence left unfinished is dropped.
  void advance(std::int32_t now_ms, std::deque<INPUT_RECORD>& out);
  // No more bytes will come: settles whatever is pending as advance would
  // once the wait is over.
  void finish(std::deque<INPUT_RECORD>& out);

  // Bytes to send to the terminal, taken once.
  std::string take_reply();
  // True once the kitty protocol was switched on, so it must be switched
  // off again when the terminal is given back.
  bool pushed() const { return pushed_; }
  // True while the terminal reports presses and releases itself.
  bool reports_releases() const { return kitty_; }
  // Bytes of an unfinished sequence held back; never more than
  // kMaxSequence.
  std::size_t pending() const { return state_ == State::Csi || state_ == State::Ss3 ? length_ : 0; }
  // The signal the user asked for with Ctrl+C, Ctrl+Z or Ctrl+\ while the
  // protocol keeps those keys from the terminal driver; 0 for none. Taken
  // once.
  int take_signal();

 private:
  enum class State { Ground, Escape, Csi, Ss3, Discard, LinuxFunction, Utf8 };

  void byte(unsigned char b, std::int32_t now_ms, std::deque<INPUT_RECORD>& out);
  void ground(unsigned char b, std::int32_t now_ms, std::deque<INPUT_RECORD>& out);
  void sequence(unsigned char b, std::int32_t now_ms, std::deque<INPUT_RECORD>& out);
  void expire(std::deque<INPUT_RECORD>& out);
  void dispatch(char final_byte, bool ss3, std::deque<INPUT_RECORD>& out);
  void keyboard_flags(unsigned flags);
  // A key from the legacy forms: press and release, with modifiers around.
  void tap(const Key& key, unsigned mods, std::deque<INPUT_RECORD>& out);
  // A key event the terminal reported itself: 1 press, 2 repeat, 3 release.
  void report(const Key& key, unsigned mods, unsigned event, std::deque<INPUT_RECORD>& out);

  bool negotiate_;
  bool kitty_ = false;
  bool awaiting_confirmation_ = false;
  bool pushed_ = false;
  int signal_ = 0;
  std::string reply_;

  State state_ = State::Ground;
  std::int32_t escape_at_ = 0;  // when the ESC of the pending sequence came
  int utf8_left_ = 0;
  char sequence_[kMaxSequence];
  std::size_t length_ = 0;
};

}  // namespace emu
