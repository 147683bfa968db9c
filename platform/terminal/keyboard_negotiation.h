// The talk with a terminal about its keyboard: whether it offers the kitty
// protocol, switching it on once, knowing when the keys start coming the new
// way, and switching it off again when the terminal is given back. Pure: it
// sends nothing itself, it says what to send.
//
// The terminal is asked for its flags and for its device attributes, which
// every terminal answers: one that answers the attributes without the flags
// has no such protocol. An answer without our flags is an offer, taken up by
// pushing them and asking again; the answer to that second question comes
// after every key the terminal reported the old way, so it marks where the
// new way starts. Flags found on already are used as they are, and are not
// ours to pop. Any other answer (a refusal, the first answered twice, a late
// repeat) pushes nothing more: our flags go on the terminal's stack once,
// and come off it once.
//
// Its state may be read by a signal handler while the program is between two
// of its calls: every field is a lock-free atomic.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "keyboard_protocol.h"
#include "terminal_answers.h"

namespace emu::terminal {

class KeyboardNegotiation {
 public:
  // `ask`: the keyboard is a terminal that takes control sequences; without,
  // nothing is asked and any answer is ignored.
  explicit KeyboardNegotiation(bool ask) : ask_(ask) {}

  // The queries to send when the terminal is taken; empty when not asking.
  std::string_view queries() const;
  // What the terminal answered, in the order the keys and answers came;
  // appends to `reply` what to send it back.
  void heard(const KeyboardAnswer& answer, std::string& reply);

  // True once the terminal reports presses, repeats and releases itself.
  bool reports_releases() const { return stage_.load() == Stage::On; }
  // True once our flags were pushed, so that they must be popped again.
  bool pushed() const { return pushed_.load(); }
  // Answers still due: the device attributes' (asked at the start, answered
  // last of that pair) and, once our flags are pushed, the flags' again.
  bool attributes_due() const { return ask_ && !attributes_answered_.load(); }
  bool confirmation_due() const { return stage_.load() == Stage::Confirming; }

  // What to write to give the keyboard back as it was found.
  std::string_view give_back() const;
  // What to write to take the keyboard again after a stop. After one that
  // nobody saw coming (SIGSTOP), so that the keyboard was not given back,
  // our flags may still be on the stack: they are popped first, so that
  // they are on it once, whatever the shell did meanwhile.
  std::string_view take_again(bool given_back) const;

 private:
  enum class Stage {
    Asking,      // waiting for the answer to the first query
    Confirming,  // our flags pushed, waiting for the answer that has them
    On,          // the protocol is on; later answers are stale repeats
  };
  static_assert(std::atomic<Stage>::is_always_lock_free, "read by signal handlers");
  static_assert(std::atomic<bool>::is_always_lock_free, "read by signal handlers");

  bool ask_;
  std::atomic<Stage> stage_{Stage::Asking};
  std::atomic<bool> pushed_{false};
  std::atomic<bool> attributes_answered_{false};
};

}  // namespace emu::terminal
